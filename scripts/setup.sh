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
  "${sudo[@]}" apt-get update -qq >&2
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# build_tree DIR [cmake options...]: configure DIR once, then bring it up to date.
build_tree() {
  local dir=$1
  shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$PLONTE_ROOT" -B "$dir" -G Ninja "$@" >&2
  fi
  cmake --build "$dir" -j "$(nproc)" >&2
}
