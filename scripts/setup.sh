# Shared set-up of scripts/plonte, scripts/test, scripts/fuzz and bench/:
# install what the build needs where apt-get can, then configure and build a
# tree when needed, one build at a time in each tree. Sourced, not run.
#
# scripts/plonte runs this before every command, so when nothing is missing
# and nothing is stale it starts no process but flock, ninja and the tool:
# what was last found is kept in stamps under build/, and a stamp stands only
# while the file it speaks for (dpkg's database, a tree's CMake cache) is not
# newer than it. The functions test every status themselves, so they work
# the same whether the caller runs with errexit or tests their status (which
# turns it off).

# plonte_normal_path ABSOLUTE: the path with its ".", ".." and empty parts
# taken out, as `cd` and `pwd` would show it; in plonte_path.
plonte_normal_path() {
  local parts part kept=()
  IFS=/ read -r -a parts <<<"$1"
  for part in "${parts[@]}"; do
    case $part in
      '' | .) ;;
      ..) [ ${#kept[@]} -eq 0 ] || unset 'kept[-1]' ;;
      *) kept+=("$part") ;;
    esac
  done
  local IFS=/
  plonte_path=/${kept[*]}
}

# The checkout is the folder above this file's.
case ${BASH_SOURCE[0]} in
  /*) plonte_normal_path "${BASH_SOURCE[0]}/../.." ;;
  *) plonte_normal_path "$PWD/${BASH_SOURCE[0]}/../.." ;;
esac
PLONTE_ROOT=$plonte_path
PLONTE_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libcmark-dev libtomlplusplus-dev)
PLONTE_NEEDS="cmake 3.25 or later, ninja, a C++23 compiler (g++ 12 or later), pkg-config, cmark, toml++ and, for the tests, GoogleTest"

# ensure_packages PACKAGE...: install those of the Debian packages that
# dpkg-query does not report installed. build/.plonte-packages names the
# packages last found installed, after the machine's id (build/ may be copied
# to another machine), and carries the time dpkg's database had when they
# were looked up, so that any install or removal since makes them be looked
# up again.
ensure_packages() {
  local stamp=$PLONTE_ROOT/build/.plonte-packages database=${DPKG_ADMINDIR:-/var/lib/dpkg}/status
  local machine="" known="" pkg
  if [ -r /etc/machine-id ]; then
    { read -r machine || true; } </etc/machine-id
  fi
  # Without dpkg and apt (Fedora, Arch, a container with its own toolchain)
  # the dependencies are the user's. That is said once, not before every
  # command: the stamp then holds the machine's id and "-", which names no
  # package.
  if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    if [ -f "$stamp" ]; then
      { IFS= read -r known || true; } <"$stamp"
    fi
    if [ "$known" != "$machine -" ]; then
      echo "plonte setup: no dpkg-query or apt-get here, so nothing is installed; the build's dependencies are left to you (README.md)" >&2
      { mkdir -p "${stamp%/*}" && printf '%s -\n' "$machine" >"$stamp"; } 2>/dev/null || true
    fi
    return 0
  fi
  if [ -f "$database" ] && [ -f "$stamp" ] && [ ! "$database" -nt "$stamp" ]; then
    { IFS= read -r known || true; } <"$stamp"
    case $known in
      "$machine "*)
        for pkg; do
          case " $known " in
            *" $pkg "*) ;;
            *) known="" && break ;;
          esac
        done
        [ -z "$known" ] || return 0
        ;;
    esac
  fi

  # The stamp takes the database's time before the database is read, so that
  # a change made meanwhile leaves the stamp stale. No database file, no stamp.
  local fresh=$stamp.$$ installed missing=()
  if ! { mkdir -p "${stamp%/*}" && printf '%s %s\n' "$machine" "$*" >"$fresh" &&
         touch -r "$database" "$fresh"; } 2>/dev/null; then
    rm -f "$fresh"
    fresh=""
  fi
  installed=$(dpkg-query -W -f='${Status} ${Package}\n' "$@" 2>/dev/null) || true
  for pkg; do
    case $'\n'$installed$'\n' in
      *$'\n'"install ok installed $pkg"$'\n'*) ;;
      *) missing+=("$pkg") ;;
    esac
  done
  if [ ${#missing[@]} -eq 0 ]; then
    [ -z "$fresh" ] || mv -f "$fresh" "$stamp"
    return 0
  fi
  [ -z "$fresh" ] || rm -f "$fresh"

  echo "plonte setup: installing ${missing[*]}" >&2
  local sudo=()
  if [ "$EUID" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "plonte setup: need root or sudo to install ${missing[*]}" >&2
      return 1
    fi
  fi
  plonte_apt_get update -qq && plonte_apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# plonte_apt_get ARGS...: apt-get through the caller's sudo, its output on
# standard error. Another installer on a shared machine holds apt's locks for
# a while: wait for it, up to ten minutes. DPkg::Lock::Timeout waits for
# dpkg's lock only; the lock of the package lists, which `update` takes, fails
# at once.
plonte_apt_get() {
  local waited=0 out status
  while :; do
    status=0
    # Its errors are kept to be read; the rest is shown as it comes.
    { out=$("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@" \
              2>&1 >&3 3>&-) || status=$?; } 3>&2
    [ -z "$out" ] || printf '%s\n' "$out" >&2
    [ "$status" -ne 0 ] || return 0
    case $out in
      *'Could not get lock'*) [ "$waited" -lt 600 ] || return "$status" ;;
      *) return "$status" ;;
    esac
    echo "plonte setup: waiting for another installer to finish" >&2
    sleep 10
    waited=$((waited + 10))
  done
}

# plonte_lock FILE WHAT: opens FILE on the descriptor plonte_lock_fd and
# takes its lock, waiting while WHAT ("another build of build/test") holds
# it, which it says on standard error, once a run. Closing the descriptor
# (exec {plonte_lock_fd}>&-), or the shell's end, gives the lock back.
# Commands that may leave a process behind (a compiler server) run without
# the descriptor, so that the lock ends with the build.
plonte_lock() {
  local status=0
  exec {plonte_lock_fd}>>"$1" || return 1
  flock -n "$plonte_lock_fd" || status=$?
  # 1: another holds it; anything else (no flock) is said by the shell.
  [ "$status" -eq 1 ] || return "$status"
  [ -n "${plonte_waited:-}" ] || echo "plonte setup: waiting for $2 to finish" >&2
  plonte_waited=1
  flock "$plonte_lock_fd"
}

# The value of NAME in the CMake cache FILE; empty when it has none.
cache_value() {
  sed -n "s/^$2\(:[A-Z]*\)\{0,1\}=//p" "$1" | head -n 1
}

# plonte_describe DIR [-DNAME=VALUE...]: what a tree builds, for messages
# ("plonte and its tests (Debug, sanitizers) in build/asan"); in plonte_what.
plonte_describe() {
  local dir=$1 option type="" tests=1 sanitize=0
  shift
  for option; do
    case $option in
      -DCMAKE_BUILD_TYPE=* | -DCMAKE_BUILD_TYPE:*=*) type=${option#*=} ;;
      -DPLONTE_TESTS=OFF | -DPLONTE_TESTS:BOOL=OFF) tests=0 ;;
      -DPLONTE_SANITIZE=ON | -DPLONTE_SANITIZE:BOOL=ON) sanitize=1 ;;
    esac
  done
  plonte_what=plonte
  [ "$tests" -eq 0 ] || plonte_what="plonte and its tests"
  [ "$sanitize" -eq 0 ] || type="${type:+$type, }sanitizers"
  [ -z "$type" ] || plonte_what="$plonte_what ($type)"
  plonte_what="$plonte_what in ${dir#"$PLONTE_ROOT"/}"
}

# build_tree DIR [-DNAME=VALUE...]: configure plonte's tree DIR when needed
# (ensure_configured), then bring it up to date (run_build). Two builds of one
# tree at once would write the same files: this holds DIR's lock throughout,
# and a second build waits for the first.
build_tree() {
  local dir=$1 status=0
  plonte_describe "$@"
  [ -d "$dir" ] || mkdir -p "$dir" || return 1
  plonte_lock "$dir/.plonte-lock" "another build of ${dir#"$PLONTE_ROOT"/}" || return 1
  ensure_configured "$PLONTE_ROOT" "$@" && run_build "$dir" "$plonte_what" "" "$plonte_announced" || status=1
  exec {plonte_lock_fd}>&-
  return "$status"
}

# ensure_configured SOURCE DIR [-DNAME=VALUE...]: configure DIR, a tree of the
# CMake project SOURCE that builds plonte_what, when it is new, was made for
# another folder (the checkout was moved or copied) or holds other values for
# the options given; the caller holds DIR's lock. Configuring only on a change
# keeps scripts/plonte quick; the options hold on every run all the same:
# DIR/.plonte-configure records the folders and options last found in the
# cache, and stands while the cache is not newer than it. Sets
# plonte_announced to 1 when it said that a build starts.
ensure_configured() {
  local source=$1 dir=$2
  shift 2
  local stamp=$dir/.plonte-configure key="$source|$dir|$*" line=""
  plonte_announced=0
  if [ -f "$dir/build.ninja" ] && [ -f "$dir/CMakeCache.txt" ] && [ -f "$stamp" ] &&
     [ ! "$dir/CMakeCache.txt" -nt "$stamp" ]; then
    { IFS= read -r line || true; } <"$stamp"
  fi
  [ "$line" = "$key" ] || configure_tree "$source" "$dir" "$key" "$@"
}

# configure_tree SOURCE DIR KEY [-DNAME=VALUE...]: the whole check of
# ensure_configured, and the configuring when needed (said on standard error
# first, its output shown only when it fails); then the stamp.
configure_tree() {
  local source=$1 dir=$2 key=$3
  shift 3
  local cache=$dir/CMakeCache.txt configure=0 fresh_cache=() option name value out fresh
  dir=$(cd "$dir" && pwd -P) || return 1
  fresh=$dir/.plonte-configure.$$
  printf '%s\n' "$key" >"$fresh" || return 1
  if [ -f "$cache" ]; then
    # Stamped with the cache's time before it is read (see ensure_packages).
    touch -r "$cache" "$fresh" || return 1
    # CMake refuses a cache written for another source or build folder.
    if [ "$(realpath -m "$(cache_value "$cache" CMAKE_HOME_DIRECTORY)")" != "$(cd "$source" && pwd -P)" ] ||
       [ "$(realpath -m "$(sed -n 's/^# For build in directory: //p' "$cache")")" != "$dir" ] ||
       [ "$(cache_value "$cache" CMAKE_GENERATOR)" != Ninja ]; then
      echo "plonte setup: $dir was configured for another folder; configuring it afresh" >&2
      rm -rf "$cache" "$dir/CMakeFiles"
      configure=1
    fi
  else
    configure=1
  fi
  [ -f "$dir/build.ninja" ] || configure=1
  if [ "$configure" -eq 0 ]; then
    for option in "$@"; do
      case $option in
        -D*=*)
          name=${option#-D}
          value=${name#*=}
          name=${name%%=*}
          name=${name%%:*}
          if [ "$(cache_value "$cache" "$name")" != "$value" ]; then
            configure=1
            # A tree for another compiler is configured anew: CMake would
            # drop its cache itself, and fail that run.
            [ "$name" != CMAKE_CXX_COMPILER ] || fresh_cache=(--fresh)
          fi
          ;;
        *) configure=1 ;;
      esac
    done
  fi
  if [ "$configure" -eq 1 ]; then
    plonte_announce "configuring and building $plonte_what"
    plonte_announced=1
    if ! out=$(cmake "${fresh_cache[@]}" -S "$source" -B "$dir" -G Ninja "$@" 2>&1 {plonte_lock_fd}>&-); then
      printf '%s\n' "$out" >&2
      echo "plonte setup: configuring $plonte_what failed; the build needs $PLONTE_NEEDS" >&2
      rm -f "$fresh"
      return 1
    fi
    touch -r "$cache" "$fresh" || return 1
  fi
  mv -f "$fresh" "$dir/.plonte-configure"
}

# plonte_announce TEXT: says on standard error that a build starts.
plonte_announce() {
  local jobs=""
  [ -z "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] || jobs=", $CMAKE_BUILD_PARALLEL_LEVEL jobs (CMAKE_BUILD_PARALLEL_LEVEL)"
  echo "plonte setup: $1$jobs; a first build takes a few minutes" >&2
}

# run_build DIR WHAT [JOBS [ANNOUNCED]]: bring the configured tree DIR up to
# date with ninja, called directly (it re-runs CMake itself when a CMake file
# or a globbed folder changed); the caller holds DIR's lock. Nothing when
# there is nothing to do; else it says on standard error that it builds WHAT
# before the first step (unless ANNOUNCED is 1) and shows ninja's progress
# there: on a terminal as one line that changes, else (a CI log) a step every
# 30 seconds. It prints the whole log when the build fails, and its time when
# it is done. Nothing goes to standard output. The jobs:
# CMAKE_BUILD_PARALLEL_LEVEL when set, else JOBS when given, else ninja's own
# choice.
run_build() {
  local dir=$1 what=$2 jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-${3:-}} announced=${4:-0}
  local args=() line log=() status=0 tty=0 columns="" start=$SECONDS shown=$SECONDS
  [ -z "$jobs" ] || args=(-j "$jobs")
  [ ! -t 2 ] || tty=1
  # ninja's explanations come before the steps they cause: the first one that
  # is not about the glob check, which runs every time, means work ahead.
  while IFS= read -r line || [ -n "$line" ]; do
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
  done < <(exec ninja -C "$dir" -d explain "${args[@]}" 2>&1 {plonte_lock_fd}>&-)
  wait $! || status=$?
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
