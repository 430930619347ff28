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

# The checkout is the folder above this file's (the scripts follow a link to
# themselves before they source it).
case ${BASH_SOURCE[0]} in
  /*) plonte_normal_path "${BASH_SOURCE[0]}/../.." ;;
  *) plonte_normal_path "$PWD/${BASH_SOURCE[0]}/../.." ;;
esac
PLONTE_ROOT=$plonte_path

# plonte_lock FILE WHAT: opens FILE on the descriptor plonte_lock_fd and
# takes its lock. When WHAT ("another build of build/test") holds it for
# more than a moment, that is said on standard error, once a run, and the
# lock is waited for. Commands started meanwhile inherit the descriptor, so
# that the lock lasts as long as the work it guards, even past this shell;
# plonte_unlock gives it back. A folder that cannot be written, or no flock,
# is said in one line.
plonte_lock() {
  local status=0
  if ! command -v flock >/dev/null 2>&1; then
    echo "plonte setup: no flock here; the scripts need it to make runs take turns: install util-linux" >&2
    return 1
  fi
  if ! { exec {plonte_lock_fd}>>"$1"; } 2>/dev/null; then
    plonte_unwritable "${1%/*}"
    return 1
  fi
  # An up-to-date tree holds it for a fraction of a second: no word for that.
  flock -w 2 "$plonte_lock_fd" || status=$?
  # 1: still held; anything else is flock's error, which it said.
  [ "$status" -eq 1 ] || return "$status"
  [ -n "${plonte_waited:-}" ] || echo "plonte setup: waiting for $2 to finish" >&2
  plonte_waited=1
  flock "$plonte_lock_fd"
}

# plonte_unlock: gives back the lock of plonte_lock.
plonte_unlock() {
  exec {plonte_lock_fd}>&-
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
