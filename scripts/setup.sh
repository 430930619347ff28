# Shared set-up of scripts/plonte and scripts/test: install what the build
# needs on a Debian machine, then configure and build a tree when needed.
# Sourced, not run.

PLONTE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PLONTE_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libcmark-dev libtomlplusplus-dev)

ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "plonte setup: installing ${missing[*]}" >&2
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "plonte setup: need root or sudo to install ${missing[*]}" >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  # Another installer on a shared machine holds the lock for a while: wait for it.
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq >&2
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# The value of NAME in the CMake cache FILE; empty when it has none.
cache_value() {
  sed -n "s/^$2\(:[A-Z]*\)\{0,1\}=//p" "$1" | head -n 1
}

# build_tree DIR [-DNAME=VALUE...]: configure DIR when it is new, was made for
# another folder (the checkout was moved or copied) or holds other values for
# the options given, then bring it up to date. Configuring only on a change
# keeps scripts/plonte quick; the options hold on every run all the same.
build_tree() {
  local dir=$1
  shift
  local cache=$dir/CMakeCache.txt configure=0 option name value
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd -P)
  if [ -f "$cache" ]; then
    # CMake refuses a cache written for another source or build folder.
    if [ "$(realpath -m "$(cache_value "$cache" CMAKE_HOME_DIRECTORY)")" != "$(cd "$PLONTE_ROOT" && pwd -P)" ] ||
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
          [ "$(cache_value "$cache" "$name")" = "$value" ] || configure=1
          ;;
        *) configure=1 ;;
      esac
    done
  fi
  if [ "$configure" -eq 1 ]; then
    cmake -S "$PLONTE_ROOT" -B "$dir" -G Ninja "$@" >&2
  fi
  cmake --build "$dir" -j "$(nproc)" >&2
}
