#!/usr/bin/env bash
# The run and test commands against stand-ins for the system: copies of scripts/ in a
# temporary tree, and a PATH whose dpkg-query, id, sudo, apt-get, cmake, ctest and nproc only
# record what they were asked. Each case says what it checks.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scripts="$here/../../scripts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $case_name: $*"; failures=$((failures + 1)); }
expect_in() {  # expect_in FILE TEXT
  grep -qF -- "$2" "$1" 2>/dev/null || fail "'$2' not in $(basename "$1"): $(cat "$1" 2>/dev/null)"
}
expect_not_in() {
  if grep -qF -- "$2" "$1" 2>/dev/null; then fail "'$2' in $(basename "$1")"; fi
}

# The stand-ins. FAKE_MISSING: packages dpkg-query reports as absent; FAKE_UID: what id -u
# says; FAKE_SUDO_NOPASSWD=1: sudo -n succeeds. Every call is appended to $FAKE_LOG.
fake="$work/bin"
mkdir -p "$fake"
for tool in bash sh env grep sed cat dirname mkdir touch rm mktemp setsid; do
  ln -s "$(command -v "$tool")" "$fake/$tool"
done
cat >"$fake/dpkg-query" <<'EOF'
#!/bin/bash
for p in $FAKE_MISSING; do [ "$p" = "${!#}" ] && exit 1; done
printf 'install ok installed'
EOF
cat >"$fake/id" <<'EOF'
#!/bin/bash
echo "${FAKE_UID:-1000}"
EOF
cat >"$fake/sudo.stub" <<'EOF'
#!/bin/bash
echo "sudo $*" >>"$FAKE_LOG"
if [ "$1" = "-n" ]; then [ "${FAKE_SUDO_NOPASSWD:-0}" = 1 ]; exit; fi
"$@"
EOF
cat >"$fake/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get $*" >>"$FAKE_LOG"
EOF
cat >"$fake/nproc" <<'EOF'
#!/bin/bash
echo 2
EOF
cat >"$fake/ctest" <<'EOF'
#!/bin/bash
echo "ctest $*" >>"$FAKE_LOG"
EOF
# Configuring writes the -D options into the cache as CMake does; building the program
# leaves a program that records its arguments.
cat >"$fake/cmake" <<'EOF'
#!/bin/bash
echo "cmake $*" >>"$FAKE_LOG"
if [ "$1" = "--build" ]; then
  mkdir -p "$2/app"
  printf '#!/bin/bash\necho "zonewright $*" >>"$FAKE_LOG"\n' >"$2/app/zonewright"
  /bin/chmod +x "$2/app/zonewright"
  exit 0
fi
dir=""
for ((i = 1; i <= $#; i++)); do [ "${!i}" = "-B" ] && { j=$((i + 1)); dir="${!j}"; }; done
mkdir -p "$dir"
touch "$dir/CMakeCache.txt"
for a in "$@"; do
  case "$a" in
    -D*=*) kv="${a#-D}"; name="${kv%%=*}"; name="${name%%:*}"
           grep -v "^${name}:" "$dir/CMakeCache.txt" >"$dir/cache.new"
           echo "${name}:STRING=${kv#*=}" >>"$dir/cache.new"
           cat "$dir/cache.new" >"$dir/CMakeCache.txt" ;;
  esac
done
EOF
/bin/chmod +x "$fake"/*

# A fresh tree with the scripts; the build folders start empty.
new_tree() {
  tree="$work/tree-$1"
  mkdir -p "$tree/scripts" "$tree/examples"
  cp "$scripts"/*.sh "$tree/scripts/"
  export FAKE_LOG="$work/log-$1" FAKE_MISSING="" FAKE_UID=1000 FAKE_SUDO_NOPASSWD=0
  : >"$FAKE_LOG"
  rm -f "$fake/sudo"
}
with_sudo() { ln -sf "$fake/sudo.stub" "$fake/sudo"; }
# Runs a command of the tree without a controlling terminal; its output in $out, status $status.
run() {
  out="$work/out"
  PATH="$fake" setsid -w bash "$tree/scripts/$1" "${@:2}" >"$out" 2>&1 </dev/null
  status=$?
}

case_name="run builds only the program, then starts it on the example"
new_tree run
run run.sh
[ "$status" -eq 0 ] || fail "status $status: $(cat "$out")"
expect_in "$FAKE_LOG" "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZW_WERROR=ON"
expect_in "$FAKE_LOG" "cmake --build $tree/build -j 2 --target zonewright"
expect_in "$FAKE_LOG" "zonewright $tree/examples/acetate-buffer.zwd"
expect_not_in "$FAKE_LOG" "ctest"

case_name="test after run keeps the folder's configuration and builds everything"
: >"$FAKE_LOG"
run test.sh
[ "$status" -eq 0 ] || fail "status $status: $(cat "$out")"
expect_not_in "$FAKE_LOG" "-G Ninja"
expect_in "$FAKE_LOG" "cmake --build $tree/build -j 2"
expect_not_in "$FAKE_LOG" "--target"
expect_in "$FAKE_LOG" "ctest --test-dir $tree/build"

case_name="test on a folder configured without -Werror configures it again with it"
new_tree werror
mkdir -p "$tree/build"
printf 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo\nZW_WERROR:BOOL=OFF\n' >"$tree/build/CMakeCache.txt"
run test.sh
[ "$status" -eq 0 ] || fail "status $status: $(cat "$out")"
expect_in "$FAKE_LOG" "-B $tree/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZW_WERROR=ON"
expect_in "$tree/build/CMakeCache.txt" "ZW_WERROR:STRING=ON"

case_name="the sanitizer build has its own folder and options"
run test.sh --sanitize
expect_in "$FAKE_LOG" "-B $tree/build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug"
expect_in "$FAKE_LOG" "ctest --test-dir $tree/build-asan"

# Missing packages: who may install them.
for who in "no sudo" "sudo without a terminal" "passwordless sudo" "root"; do
  case_name="missing packages, $who"
  new_tree "${who// /-}"
  export FAKE_MISSING="cmake qt6-base-dev"
  [ "$who" = "no sudo" ] || with_sudo
  [ "$who" = "passwordless sudo" ] && export FAKE_SUDO_NOPASSWD=1
  [ "$who" = "root" ] && export FAKE_UID=0
  run run.sh
  case "$who" in
    "no sudo" | "sudo without a terminal")
      [ "$status" -ne 0 ] || fail "went on"
      expect_in "$out" "not installed: cmake qt6-base-dev"
      expect_in "$out" "must be installed as root"
      expect_in "$out" "apt-get install -y -qq --no-install-recommends cmake qt6-base-dev"
      expect_not_in "$FAKE_LOG" "apt-get"
      expect_not_in "$FAKE_LOG" "cmake"
      ;;
    "passwordless sudo")
      [ "$status" -eq 0 ] || fail "status $status: $(cat "$out")"
      expect_in "$FAKE_LOG" "sudo apt-get install -y -qq --no-install-recommends cmake qt6-base-dev"
      ;;
    "root")
      [ "$status" -eq 0 ] || fail "status $status: $(cat "$out")"
      expect_in "$FAKE_LOG" "apt-get install -y -qq --no-install-recommends cmake qt6-base-dev"
      expect_not_in "$FAKE_LOG" "sudo"
      ;;
  esac
done

[ "$failures" -eq 0 ] && echo "scripts: all cases passed"
exit $((failures > 0))
