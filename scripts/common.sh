# Shared by the run and test commands: install what is missing, configure and build.
set -euo pipefail
ZW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZW_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
             libeigen3-dev qt6-base-dev libqcustomplot-dev poppler-utils clang libclang-rt-14-dev)
# The build folder's options, the same for both commands, so that neither reconfigures the
# folder that the other one built.
ZW_BUILD_OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZW_WERROR=ON)

# True when sudo can run apt-get here: without a password, or with a terminal to ask for one.
zw_sudo_usable() {
  command -v sudo >/dev/null 2>&1 || return 1
  sudo -n true 2>/dev/null && return 0
  (: </dev/tty) 2>/dev/null
}

zw_install_deps() {
  local missing=()
  for p in "${ZW_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local install=(apt-get install -y -qq --no-install-recommends "${missing[@]}")
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! zw_sudo_usable; then
      echo "Zonewright needs these packages, which are not installed: ${missing[*]}" >&2
      echo "They must be installed as root (sudo is missing or cannot ask for a password here):" >&2
      echo "  apt-get update && ${install[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${install[@]}"
}

# True when the build folder's cache holds every -DNAME=VALUE (or -DNAME:TYPE=VALUE) given.
zw_configured_with() {
  local cache="$1/CMakeCache.txt"; shift
  [ -f "$cache" ] || return 1
  local option name value
  for option in "$@"; do
    case "$option" in -D*=*) ;; *) continue ;; esac
    option="${option#-D}"
    name="${option%%=*}"
    name="${name%%:*}"
    value="${option#*=}"
    grep -qxF -- "$value" <(sed -n "s/^${name}:[A-Z]*=//p" "$cache") || return 1
  done
}

# zw_build DIR [cmake options...] [-- targets...]: configures DIR when it is new or was
# configured with other values of these options, then builds the targets (all by default).
zw_build() {
  local dir="$1"; shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  if ! zw_configured_with "$dir" "${options[@]}"; then
    cmake -S "$ZW_ROOT" -B "$dir" -G Ninja "${options[@]}"
  fi
  local target_options=()
  [ ${#targets[@]} -gt 0 ] && target_options=(--target "${targets[@]}")
  cmake --build "$dir" -j "$(nproc)" "${target_options[@]}"
}
