# The build half of the set-up (setup.sh sources it): configure a CMake
# tree when needed and bring it up to date with ninja, one build at a time
# in each tree.

PLONTE_NEEDS="cmake 3.25 or later, ninja, a C++23 compiler (g++ 12 or later), pkg-config, cmark, toml++ and, for the tests, GoogleTest"

# plonte_build_tree [--source DIR] [--what TEXT] [--jobs N] TREE [-DNAME=VALUE...]:
# configure TREE, a tree of the CMake project DIR (default: the checkout),
# when needed (plonte_ensure_configured), then bring it up to date
# (plonte_run_build). TEXT names what it builds in messages (default from
# the options: "plonte and its tests (Debug, sanitizers) in build/asan"); N
# is the jobs when CMAKE_BUILD_PARALLEL_LEVEL is not set. Two builds of one
# tree at once would write the same files: TREE's lock is held throughout,
# and while cmake or ninja runs by the process that waits for it as well
# (plonte_start), and a second build waits for the first.
plonte_build_tree() {
  local source=$PLONTE_ROOT what="" jobs="" tree status=0
  while :; do
    case $1 in
      --source) source=$2 ;;
      --what) what=$2 ;;
      --jobs) jobs=$2 ;;
      *) break ;;
    esac
    shift 2
  done
  tree=$1
  shift
  if [ -z "$what" ]; then
    plonte_describe "$tree" "$@"
    what=$plonte_what
  fi
  if [ ! -d "$tree" ] && ! mkdir -p "$tree" 2>/dev/null; then
    plonte_unwritable "$tree"
    return 1
  fi
  plonte_lock "$tree/.plonte-lock" "another build of ${tree#"$PLONTE_ROOT"/}" || return 1
  plonte_ensure_configured "$source" "$tree" "$what" "$@" &&
    plonte_run_build "$tree" "$what" "$jobs" "$plonte_announced" || status=1
  plonte_unlock
  return "$status"
}

# The value of NAME in the CMake cache FILE; empty when it has none.
plonte_cache_value() {
  sed -n "s/^$2\(:[A-Z]*\)\{0,1\}=//p" "$1" | head -n 1
}

# plonte_describe TREE [-DNAME=VALUE...]: what a tree builds, for messages;
# in plonte_what.
plonte_describe() {
  local tree=$1 option type="" tests=1 sanitize=0
  shift
  for option; do
    case $option in
      -DCMAKE_BUILD_TYPE=*) type=${option#*=} ;;
      -DPLONTE_TESTS=OFF) tests=0 ;;
      -DPLONTE_SANITIZE=ON) sanitize=1 ;;
    esac
  done
  plonte_what=plonte
  [ "$tests" -eq 0 ] || plonte_what="plonte and its tests"
  [ "$sanitize" -eq 0 ] || type="${type:+$type, }sanitizers"
  [ -z "$type" ] || plonte_what="$plonte_what ($type)"
  plonte_what="$plonte_what in ${tree#"$PLONTE_ROOT"/}"
}

# plonte_ensure_configured SOURCE TREE WHAT [-DNAME=VALUE...]: configure
# TREE, a tree of the CMake project SOURCE that builds WHAT, when it is new,
# its last configure did not finish, it was made for another folder (the
# checkout was moved or copied) or it holds other values for the options
# given; the caller holds TREE's lock. Configuring only on a change keeps
# scripts/plonte quick; the options hold on every run all the same:
# TREE/.plonte-configure records the folders and options last found in the
# cache, and stands while the cache is not newer than it. Sets
# plonte_announced to 1 when it said that a build starts.
plonte_ensure_configured() {
  local source=$1 tree=$2 what=$3
  shift 3
  local stamp=$tree/.plonte-configure key="$source|$tree|$*" line=""
  plonte_announced=0
  if [ -f "$tree/build.ninja" ] && [ -f "$tree/CMakeFiles/rules.ninja" ] && [ -f "$tree/CMakeCache.txt" ] &&
     [ -f "$stamp" ] && [ ! "$tree/CMakeCache.txt" -nt "$stamp" ]; then
    { IFS= read -r line || true; } <"$stamp"
  fi
  [ "$line" = "$key" ] || plonte_configure_tree "$source" "$tree" "$key" "$what" "$@"
}

# plonte_configure_tree SOURCE TREE KEY WHAT [-DNAME=VALUE...]: the whole
# check of plonte_ensure_configured, and the configuring when needed (said on
# standard error first, its output shown only when it fails); then the stamp.
# The stamp goes before CMake runs, so that a configure that fails or is cut
# short is done again next time. Again over what it left, not afresh: that
# would drop the objects with CMakeFiles/, and CMake makes its cache,
# build.ninja and rules.ninja anew over a tree all the same. Afresh
# (`cmake --fresh`) only where the cache belongs to another folder or
# compiler, or is not CMake's whole cache.
plonte_configure_tree() {
  local source=$1 tree=$2 key=$3 what=$4
  shift 4
  local cache=$tree/CMakeCache.txt stamp=$tree/.plonte-configure configure=0 fresh=() first=0
  local option name value new home built generator
  tree=$(cd "$tree" && pwd -P) || return 1
  # Under the tree's lock: one name serves, and a run cut short leaves no other.
  new=$stamp.new
  printf '%s\n' "$key" >"$new" || return 1
  if [ ! -f "$cache" ]; then
    configure=1
    # Without a cache, nothing tells which compiler made the objects.
    case " $* " in *" -DCMAKE_CXX_COMPILER="*) fresh=(--fresh) ;; esac
  else
    # Stamped with the cache's time before it is read (see plonte_ensure_packages).
    touch -r "$cache" "$new" || return 1
    home=$(plonte_cache_value "$cache" CMAKE_HOME_DIRECTORY)
    built=$(sed -n 's/^# For build in directory: //p' "$cache")
    generator=$(plonte_cache_value "$cache" CMAKE_GENERATOR)
    # Cut short or garbled: CMake would stop at a line that is not an entry.
    if [ -z "$home" ] || [ -z "$built" ] || [ -z "$generator" ] ||
       grep -q -v -e '^$' -e '^#' -e '^//' -e = "$cache"; then
      configure=1 fresh=(--fresh) first=1
    # CMake refuses a cache written for another source or build folder.
    elif [ "$(realpath -m "$home")" != "$(cd "$source" && pwd -P)" ] || [ "$(realpath -m "$built")" != "$tree" ] ||
         [ "$generator" != Ninja ]; then
      echo "plonte setup: $tree was configured for another folder; configuring it afresh" >&2
      configure=1 fresh=(--fresh) first=1
    elif [ ! -f "$stamp" ] || [ ! -f "$tree/build.ninja" ] || [ ! -f "$tree/CMakeFiles/rules.ninja" ]; then
      configure=1
    fi
  fi
  if [ -f "$cache" ] && [ ${#fresh[@]} -eq 0 ]; then
    for option; do
      case $option in
        -D*=*)
          name=${option#-D}
          value=${name#*=}
          name=${name%%=*}
          if [ "$(plonte_cache_value "$cache" "$name")" != "$value" ]; then
            configure=1
            # A tree for another compiler is configured anew: CMake would
            # drop its cache itself, and fail that run.
            [ "$name" != CMAKE_CXX_COMPILER ] || fresh=(--fresh)
          fi
          ;;
        *) configure=1 ;;
      esac
    done
  fi
  if [ "$configure" -eq 1 ]; then
    # Nothing built here yet, or (another folder) all of it again.
    [ -f "$tree/.ninja_log" ] || first=1
    rm -f "$stamp"
    plonte_announce "configuring and building $what" "$first"
    plonte_announced=1
    local log=() line
    plonte_start cmake "${fresh[@]}" -S "$source" -B "$tree" -G Ninja "$@"
    while IFS= read -r -u "$plonte_output" line || [ -n "$line" ]; do
      log+=("$line")
    done
    if ! plonte_finish; then
      printf '%s\n' "${log[@]}" >&2
      echo "plonte setup: configuring $what failed; the build needs $PLONTE_NEEDS" >&2
      rm -f "$new"
      return 1
    fi
    touch -r "$cache" "$new" || return 1
  fi
  mv -f "$new" "$stamp"
}

# plonte_announce TEXT [FIRST]: says on standard error that a build starts;
# FIRST 1 when it builds the whole tree.
plonte_announce() {
  local jobs="" first=""
  [ -z "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] || jobs=", $CMAKE_BUILD_PARALLEL_LEVEL jobs (CMAKE_BUILD_PARALLEL_LEVEL)"
  [ "${2:-0}" -eq 0 ] || first="; a first build takes a few minutes"
  echo "plonte setup: $1$jobs$first" >&2
}

# plonte_start COMMAND...: runs COMMAND with its output, standard error
# included, on the descriptor plonte_output, to be read to its end and then
# handed to plonte_finish. COMMAND runs under plonte_hold: the locks are
# held until it ends, even when this shell is killed, and not by what it
# leaves behind. Meanwhile a TERM, INT or HUP to this shell is passed on to
# COMMAND, whose end is waited for before this shell ends of the same
# signal: cmake and ninja stop their own jobs when told to.
plonte_start() {
  local signal
  for signal in TERM INT HUP; do
    trap "plonte_stop $signal" "$signal"
  done
  exec {plonte_output}< <(plonte_hold "$@" 2>&1)
  plonte_child=$!
}

# plonte_finish: the status of plonte_start's COMMAND, once it ended.
plonte_finish() {
  local status=0
  wait "$plonte_child" || status=$?
  exec {plonte_output}<&-
  plonte_child=""
  trap - TERM INT HUP
  return "$status"
}

# plonte_stop SIGNAL: the trap of plonte_start.
plonte_stop() {
  if [ -n "${plonte_child:-}" ]; then
    kill -s "$1" "$plonte_child" 2>/dev/null || true
    wait "$plonte_child" 2>/dev/null || true
  fi
  trap - "$1"
  kill -s "$1" "$$"
}

# plonte_run_build TREE WHAT [JOBS [ANNOUNCED]]: bring the configured tree
# TREE up to date with ninja, called directly (it re-runs CMake itself when a
# CMake file or a globbed folder changed); the caller holds TREE's lock.
# Nothing when there is nothing to do; else it says on standard error that it
# builds WHAT before the first step (unless ANNOUNCED is 1) and shows ninja's
# progress there: on a terminal as one line that changes, else (a CI log) a
# step every 30 seconds. It prints the whole log when the build fails, and
# its time when it is done. Nothing goes to standard output. The jobs:
# CMAKE_BUILD_PARALLEL_LEVEL when set, else JOBS when given, else ninja's own
# choice.
plonte_run_build() {
  local tree=$1 what=$2 jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-${3:-}} announced=${4:-0}
  local args=() line log=() status=0 tty=0 columns="" start=$SECONDS shown=$SECONDS
  [ -z "$jobs" ] || args=(-j "$jobs")
  [ ! -t 2 ] || tty=1
  plonte_start ninja -C "$tree" -d explain "${args[@]}"
  # ninja's explanations come before the steps they cause: the first one that
  # is not about the glob check, which runs every time, means work ahead.
  while IFS= read -r -u "$plonte_output" line || [ -n "$line" ]; do
    case $line in
      'ninja: Entering directory'* | 'ninja: no work to do.' | *'] Re-checking globbed directories...' | \
      'ninja explain: '*/CMakeFiles/VerifyGlobs.cmake_force* | 'ninja explain: '*/CMakeFiles/cmake.verify_globs' is dirty')
        continue ;;
    esac
    if [ "$announced" -eq 0 ]; then
      plonte_announce "building $what"
      announced=1
    fi
    case $line in 'ninja explain: '*) continue ;; esac
    log+=("$line")
    case $line in
      '['[0-9]*/[0-9]*'] '*)
        if [ "$tty" -eq 1 ]; then
          # One line, kept within the width (when the terminal tells it).
          if [ -z "$columns" ]; then
            columns=$(stty size <&2 2>/dev/null) || true
            columns=${columns#* }
            case $columns in '' | *[!0-9]*) columns=0 ;; esac
          fi
          [ "$columns" -lt 2 ] || line=${line:0:columns-1}
          printf '\r\033[K%s' "$line" >&2
        elif [ $((SECONDS - shown)) -ge 30 ]; then
          # A log (CI's) gets a step now and then, to show the build alive.
          printf '%s\n' "$line" >&2
          shown=$SECONDS
        fi
        ;;
    esac
  done
  plonte_finish || status=$?
  [ "$announced" -eq 0 ] && [ "$status" -eq 0 ] && return 0
  [ "$tty" -eq 0 ] || printf '\r\033[K' >&2
  if [ "$status" -ne 0 ]; then
    printf '%s\n' "${log[@]}" >&2
    echo "plonte setup: building $what failed" >&2
    return 1
  fi
  local took=$((SECONDS - start))
  if [ "$took" -ge 60 ]; then
    took="$((took / 60)) min $((took % 60)) s"
  else
    took="$took s"
  fi
  echo "plonte setup: done building $what ($took)" >&2
}
