# Shared by the run and test commands: install what is missing, configure and build.
set -euo pipefail
ZW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# What building and running the program needs (the run command installs only these), and what
# the tests, the benchmarks and the fuzzing need besides (the test command installs both).
ZW_RUN_PACKAGES=(cmake ninja-build g++ qt6-base-dev libqcustomplot-dev)
ZW_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libeigen3-dev poppler-utils clang
                  libclang-rt-14-dev)
# The build folder's options, the same for both commands, so that neither reconfigures the
# folder that the other one built.
ZW_BUILD_OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZW_WERROR=ON)

# How apt-get can run as root here: "root"; "sudo" (no password needed); "ask" (sudo asks for
# the password on the terminal). Or why it cannot: "no-sudo"; "refused" (sudo is there, but
# this user may not use it); "no-terminal" (sudo would ask for a password, and there is no
# terminal to type it on). zw_no_root also knows "denied": sudo asked and did not accept.
zw_root_access() {
  if [ "$(id -u)" -eq 0 ]; then echo root; return; fi
  if ! command -v sudo >/dev/null 2>&1; then echo no-sudo; return; fi
  if sudo -n true 2>/dev/null; then echo sudo; return; fi
  case "$(sudo -n -l 2>&1 || true)" in *"may not run sudo"*) echo refused; return ;; esac
  if (: </dev/tty) 2>/dev/null; then echo ask; return; fi
  # Without a password sudo does not tell; Debian lets the groups sudo and admin use it (other
  # systems wheel).
  case " $(id -nG 2>/dev/null || true) " in
    *" sudo "* | *" admin "* | *" wheel "*) echo no-terminal ;;
    *) echo refused ;;
  esac
}

# Names the packages, says why they cannot be installed here and how to install them as root.
zw_no_root() {
  local reason="$1" line="$2" user
  user="$(id -un 2>/dev/null || echo "this user")"
  shift 2
  {
    echo "Zonewright needs these packages, which are not installed: $*"
    case "$reason" in
      no-sudo) echo "sudo is not installed, so they must be installed as root:" ;;
      refused) echo "sudo is installed, but $user may not use it, so they must be installed as root:" ;;
      denied)
        echo "sudo did not accept $user (no password given, or $user may not use sudo), so they"
        echo "must be installed as root:" ;;
      no-terminal)
        echo "sudo would ask $user for a password, but there is no terminal here to type it on."
        echo "Run this command again from a terminal, or install them as root:" ;;
    esac
    echo "  $line"
    echo "To run that line as root, type (su asks for the root password):"
    echo "  su -c '$line'"
    echo "or log in as root and type it. Then run this command again."
  } >&2
  exit 1
}

# zw_install_deps PACKAGES...: installs those that are missing, quietly; apt-get's output is
# shown only when it fails.
zw_install_deps() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local install=(apt-get install -y -qq --no-install-recommends "${missing[@]}")
  local access sudo=()
  access="$(zw_root_access)"
  case "$access" in
    root) ;;
    sudo) sudo=(sudo) ;;
    ask)
      echo "Installing ${missing[*]} needs root: sudo asks for your password."
      sudo -v || zw_no_root denied "apt-get update && ${install[*]}" "${missing[@]}"
      sudo=(sudo) ;;
    *) zw_no_root "$access" "apt-get update && ${install[*]}" "${missing[@]}" ;;
  esac
  echo "Installing with apt-get: ${missing[*]}"
  local log
  log="$(mktemp)"
  # sudo drops the environment, so the front end is set on its command line; no question may
  # wait for an answer in the log.
  if ! { "${sudo[@]}" apt-get update -qq &&
         "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "apt-get failed (its output is above)." >&2
    exit 1
  fi
  rm -f "$log"
  echo "Installed."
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

# What the last configure of the folder left out for want of packages (tests, benchmarks).
zw_skipped() {
  sed -n 's/^ZW_SKIPPED:INTERNAL=//p' "$1/CMakeCache.txt" 2>/dev/null || true
}

# zw_build DIR [cmake options...] [-- targets...]: configures DIR when it is new, was
# configured with other values of these options, or (building everything) left something out
# that it may find now; then builds the targets (all by default).
zw_build() {
  local dir="$1"; shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  if ! zw_configured_with "$dir" "${options[@]}" ||
     { [ ${#targets[@]} -eq 0 ] && [ -n "$(zw_skipped "$dir")" ]; }; then
    cmake -S "$ZW_ROOT" -B "$dir" -G Ninja "${options[@]}"
  fi
  local target_options=()
  [ ${#targets[@]} -gt 0 ] && target_options=(--target "${targets[@]}")
  cmake --build "$dir" -j "$(nproc)" "${target_options[@]}"
}
