# Shared set-up of scripts/plonte, scripts/test, scripts/fuzz and bench/:
# where the checkout is, and the locks that make runs take turns; then its
# two halves, packages.sh (install what the build needs where apt-get can)
# and build.sh (configure and build a tree when needed). Sourced, not run.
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

# The checkout is the folder above this file's. Taken from the path it was
# sourced by, without a process (scripts/plonte sources it before every
# command); when that path goes through a link to the scripts' folder, the
# folder above is not the checkout, and this file's real place is looked up.
case ${BASH_SOURCE[0]} in
  /*) plonte_normal_path "${BASH_SOURCE[0]}/../.." ;;
  *) plonte_normal_path "$PWD/${BASH_SOURCE[0]}/../.." ;;
esac
if [ ! "$plonte_path/scripts/setup.sh" -ef "${BASH_SOURCE[0]}" ]; then
  plonte_normal_path "$(readlink -f -- "${BASH_SOURCE[0]}")/../.."
fi
PLONTE_ROOT=$plonte_path

# The descriptors of the locks this shell holds, the latest last.
plonte_lock_fds=()

# plonte_lock FILE WHAT: opens FILE on a descriptor of its own and takes its
# lock. When WHAT ("another build of build/test") holds it for more than a
# moment, that is said on standard error, once a run, and the lock is waited
# for. Commands started meanwhile inherit the descriptor, and with it the
# lock, unless plonte_hold starts them; plonte_unlock gives it back. A folder
# that cannot be written, or no flock, is said in one line.
plonte_lock() {
  local status=0 fd
  if ! command -v flock >/dev/null 2>&1; then
    echo "plonte setup: no flock here; the scripts need it to make runs take turns: install util-linux" >&2
    return 1
  fi
  if ! { exec {fd}>>"$1"; } 2>/dev/null; then
    plonte_unwritable "${1%/*}"
    return 1
  fi
  plonte_lock_fds+=("$fd")
  # An up-to-date tree holds it for a fraction of a second: no word for that.
  flock -w 2 "$fd" || status=$?
  # 1: still held; anything else is flock's error, which it said.
  if [ "$status" -eq 1 ]; then
    [ -n "${plonte_waited:-}" ] || echo "plonte setup: waiting for $2 to finish" >&2
    plonte_waited=1
    status=0
    flock "$fd" || status=$?
  fi
  [ "$status" -eq 0 ] || plonte_unlock
  return "$status"
}

# plonte_unlock: gives back the latest lock of plonte_lock.
plonte_unlock() {
  local fd=${plonte_lock_fds[-1]}
  unset 'plonte_lock_fds[-1]'
  exec {fd}>&-
}

# plonte_hold COMMAND...: runs COMMAND without the descriptors of this
# shell's locks, and waits for it holding them itself. So the locks last as
# long as COMMAND, even when this shell is gone (killed), and no longer,
# whatever COMMAND leaves running: a compiler cache's server that a build
# starts would otherwise keep them. A TERM, INT or HUP is passed on to
# COMMAND, and once COMMAND ended this shell ends of the same signal; else
# it ends with COMMAND's status. It sets traps: call it in a subshell of its
# own.
plonte_hold() {
  local pid="" status signal got=""
  for signal in TERM INT HUP; do
    trap 'got='"$signal"'; [ -z "$pid" ] || kill -s '"$signal"' "$pid" 2>/dev/null' "$signal"
  done
  (
    # A command started in the background would ignore INT and QUIT.
    trap - INT QUIT
    for fd in "${plonte_lock_fds[@]}"; do
      exec {fd}>&-
    done
    exec "$@"
  ) &
  pid=$!
  while :; do
    status=0
    wait "$pid" || status=$?
    # A signal's trap ends the wait early; COMMAND is waited for again.
    [ "$status" -gt 128 ] && kill -0 "$pid" 2>/dev/null || break
  done
  if [ -n "$got" ]; then
    trap - "$got"
    kill -s "$got" "$BASHPID"
  fi
  return "$status"
}

# plonte_unwritable DIR: says that DIR, or its nearest folder that exists,
# cannot be written.
plonte_unwritable() {
  local at=$1
  while [ ! -e "$at" ] && [ -n "$at" ]; do
    at=${at%/*}
  done
  echo "plonte setup: cannot write in ${at:-/}, where the build goes; make it writable, or use a copy of the checkout you can write in" >&2
}

. "$PLONTE_ROOT/scripts/packages.sh"
. "$PLONTE_ROOT/scripts/build.sh"
