# The packages half of the set-up (setup.sh sources it): install the Debian
# packages that the build needs and dpkg-query does not report installed.

PLONTE_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libcmark-dev libtomlplusplus-dev)

# plonte_ensure_packages PACKAGE...: install those of the Debian packages
# that dpkg-query does not report installed. build/.plonte-packages names the
# packages last found installed, after the machine's id (build/ may be copied
# to another machine), and carries the time dpkg's database had when they
# were looked up, so that any install or removal since makes them be looked
# up again.
plonte_ensure_packages() {
  local stamp=$PLONTE_ROOT/build/.plonte-packages database=${DPKG_ADMINDIR:-/var/lib/dpkg}/status
  local machine="" known="" pkg
  if [ -r /etc/machine-id ]; then
    { read -r machine || true; } </etc/machine-id
  fi
  if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    plonte_note_no_dpkg "$machine"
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
  local as=""
  if [ "$EUID" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      as=sudo
    else
      echo "plonte setup: need root or sudo to install ${missing[*]}" >&2
      return 1
    fi
  fi
  plonte_apt_get "$as" update -qq && plonte_apt_get "$as" install -y -qq --no-install-recommends "${missing[@]}"
}

# plonte_note_no_dpkg MACHINE: without dpkg and apt (Fedora, Arch, a
# container with its own toolchain) the dependencies are the user's. That is
# said once for this machine and checkout, not before every command:
# build/.plonte-no-dpkg holds the machine's id once it was said, apart from
# the packages' stamp, which a PATH with dpkg on it rewrites. A machine
# without an id (a container, often) is told once for the checkout: the stamp
# then holds an empty line. Runs that start together take turns, so that one
# of them says it.
plonte_note_no_dpkg() {
  local stamp=$PLONTE_ROOT/build/.plonte-no-dpkg locked=0
  if plonte_said_no_dpkg "$stamp" "$1"; then
    return 0
  fi
  # Where build/ cannot be made, or there is no flock, the build says so next.
  if command -v flock >/dev/null 2>&1 && mkdir -p "${stamp%/*}" 2>/dev/null && [ -w "${stamp%/*}" ] &&
     plonte_lock "$stamp.lock" "another set-up in this checkout"; then
    locked=1
  fi
  if ! plonte_said_no_dpkg "$stamp" "$1"; then
    echo "plonte setup: no dpkg-query or apt-get here, so nothing is installed; the build's dependencies are left to you (README.md)" >&2
    [ "$locked" -eq 0 ] || { printf '%s\n' "$1" >"$stamp.$$" && mv -f "$stamp.$$" "$stamp"; } 2>/dev/null || true
  fi
  [ "$locked" -eq 0 ] || plonte_unlock
  return 0
}

# plonte_said_no_dpkg STAMP MACHINE: whether STAMP tells that it was said for
# MACHINE.
plonte_said_no_dpkg() {
  local known=""
  [ -f "$1" ] || return 1
  { IFS= read -r known || true; } <"$1"
  [ "$known" = "$2" ]
}

# plonte_apt_get AS ARGS...: apt-get, through sudo when AS is "sudo", its
# output on standard error. Another installer on a shared machine holds apt's
# locks for a while: wait for it, up to ten minutes. DPkg::Lock::Timeout
# waits for dpkg's lock only; the lock of the package lists, which `update`
# takes, fails at once.
plonte_apt_get() {
  local as=() waited=0 out status
  [ -z "$1" ] || as=("$1")
  shift
  while :; do
    status=0
    # Its errors are kept to be read; the rest is shown as it comes.
    { out=$("${as[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@" \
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
