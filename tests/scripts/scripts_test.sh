#!/usr/bin/env bash
# The run and test commands and .ci/run against stand-ins for the system: copies of scripts/
# and .ci/ in a temporary tree, and a PATH whose dpkg-query, id, sudo, apt-get, cmake, ctest
# and nproc record what they were asked and print what the real ones would. Each case says
# what it checks.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scripts="$here/../../scripts"
ci="$here/../../.ci"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $case_name: $*"; failures=$((failures + 1)); }
expect_in() {  # expect_in FILE TEXT
  grep -qF -- "$2" "$1" 2>/dev/null || fail "'$2' not in $(basename "$1"): $(cat "$1" 2>/dev/null)"
}
expect_not_in() {
  if grep -qF -- "$2" "$1" 2>/dev/null; then fail "'$2' in $(basename "$1"): $(cat "$1")"; fi
}
expect_success() { [ "$status" -eq 0 ] || fail "status $status: $(cat "$out")"; }
expect_stop() { [ "$status" -ne 0 ] || fail "went on: $(cat "$out")"; }
expect_line() {  # expect_line FILE LINE: LINE is one of the file's lines, whole
  tr -d '\r' <"$1" | grep -qxF -- "$2" || fail "no line '$2' in $(basename "$1"): $(cat "$1")"
}
expect_lines_at_most() {  # expect_lines_at_most FILE N
  local n
  n="$(wc -l <"$1")"
  [ "$n" -le "$2" ] || fail "$n lines, more than $2: $(cat "$1")"
}
expect_last_line() {  # expect_last_line FILE TEXT
  local last
  last="$(tail -n 1 "$1" | tr -d '\r')"
  [ "$last" = "$2" ] || fail "last line '$last', not '$2': $(cat "$1")"
}

# The stand-ins. FAKE_MISSING: packages dpkg-query reports as absent; FAKE_UID, FAKE_USER,
# FAKE_GROUPS: what id says; FAKE_SUDO_NOPASSWD=1: sudo -n succeeds; FAKE_SUDO_LIST: what
# sudo -n -l prints; FAKE_SUDO_PASSWORD=1: sudo -v (which asks for the password) succeeds;
# FAKE_APT_STATUS: apt-get's status (it prints 300 lines, as dpkg does); FAKE_SKIPPED: what a
# configure leaves out; FAKE_CTEST: a file with what ctest prints, FAKE_CTEST_STATUS its
# status. Every call is appended to $FAKE_LOG.
fake="$work/bin"
mkdir -p "$fake"
for tool in bash sh env grep sed cat dirname mkdir touch rm mktemp setsid awk tail wc tr; do
  ln -s "$(command -v "$tool")" "$fake/$tool"
done
cat >"$fake/dpkg-query" <<'EOF'
#!/bin/bash
for p in $FAKE_MISSING; do [ "$p" = "${!#}" ] && exit 1; done
printf 'install ok installed'
EOF
cat >"$fake/id" <<'EOF'
#!/bin/bash
case "$1" in
  -u) echo "$FAKE_UID" ;;
  -un) echo "$FAKE_USER" ;;
  -nG) echo "$FAKE_GROUPS" ;;
esac
EOF
cat >"$fake/sudo.stub" <<'EOF'
#!/bin/bash
echo "sudo $*" >>"$FAKE_LOG"
case "$1" in
  -n)
    [ "$2" = "-l" ] && [ -n "$FAKE_SUDO_LIST" ] && echo "$FAKE_SUDO_LIST" >&2
    [ "$FAKE_SUDO_NOPASSWD" = 1 ]
    exit ;;
  -v) [ "$FAKE_SUDO_PASSWORD" = 1 ]; exit ;;
esac
"$@"
EOF
cat >"$fake/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get $*" >>"$FAKE_LOG"
echo "apt-get with DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}" >>"$FAKE_LOG"
for ((i = 1; i <= 300; i++)); do echo "Unpacking package-$i (1.0) ..."; done
exit "$FAKE_APT_STATUS"
EOF
cat >"$fake/nproc" <<'EOF'
#!/bin/bash
echo 2
EOF
cat >"$fake/ctest" <<'EOF'
#!/bin/bash
echo "ctest $*" >>"$FAKE_LOG"
cat "${FAKE_CTEST:-$FAKE_PASSING}"
exit "$FAKE_CTEST_STATUS"
EOF
# Configuring writes the -D options into the cache as CMake does, and what it left out;
# building prints Ninja's progress and leaves a program that records its arguments.
cat >"$fake/cmake" <<'EOF'
#!/bin/bash
echo "cmake $*" >>"$FAKE_LOG"
if [ "$1" = "--build" ]; then
  echo "[1/2] Building CXX object numerics/CMakeFiles/zw_numerics.dir/matrix.cpp.o"
  echo "[2/2] Linking CXX executable app/zonewright"
  mkdir -p "$2/app"
  printf '#!/bin/bash\necho "zonewright $*" >>"$FAKE_LOG"\n' >"$2/app/zonewright"
  /bin/chmod +x "$2/app/zonewright"
  exit 0
fi
dir=""
for ((i = 1; i <= $#; i++)); do [ "${!i}" = "-B" ] && { j=$((i + 1)); dir="${!j}"; }; done
mkdir -p "$dir"
touch "$dir/CMakeCache.txt"
set_cache() {
  grep -v "^$1:" "$dir/CMakeCache.txt" >"$dir/cache.new"
  echo "$1:$2" >>"$dir/cache.new"
  cat "$dir/cache.new" >"$dir/CMakeCache.txt"
}
for a in "$@"; do
  case "$a" in
    -D*=*) kv="${a#-D}"; name="${kv%%=*}"; name="${name%%:*}"
           set_cache "$name" "STRING=${kv#*=}" ;;
  esac
done
set_cache ZW_SKIPPED "INTERNAL=$FAKE_SKIPPED"
EOF
/bin/chmod +x "$fake"/*

# What CTest prints for three tests that pass, and for one that passes and two that do not.
export FAKE_PASSING="$work/ctest-passing"
cat >"$FAKE_PASSING" <<'EOF'
Test project /tree/build
    Start 1: NumericsTest.One
    Start 2: NumericsTest.Two
    Start 3: scripts
1/3 Test #1: NumericsTest.One .................   Passed    0.01 sec
2/3 Test #2: NumericsTest.Two .................   Passed    0.02 sec
3/3 Test #3: scripts ..........................   Passed    0.50 sec

100% tests passed, 0 tests failed out of 3

Total Test time (real) =   0.53 sec
EOF
failing="$work/ctest-failing"
cat >"$failing" <<'EOF'
Test project /tree/build
    Start 1: NumericsTest.One
    Start 2: NumericsTest.Two
1/3 Test #1: NumericsTest.One .................***Failed    0.01 sec
[ RUN      ] NumericsTest.One
numerics_test.cpp:12: Failure
Expected equality of these values: 1 and 2
[  FAILED  ] NumericsTest.One (0 ms)

    Start 3: scripts
2/3 Test #2: NumericsTest.Two .................   Passed    0.02 sec
3/3 Test #3: scripts ..........................***Timeout 120.00 sec
FAIL: a scripts case

33% tests passed, 2 tests failed out of 3

Total Test time (real) = 120.03 sec

The following tests FAILED:
	  1 - NumericsTest.One (Failed)
	  3 - scripts (Timeout)
Errors while running CTest
EOF
none="$work/ctest-none"
printf 'Test project /tree/build\nNo tests were found!!!\n' >"$none"

# A fresh tree with the scripts and .ci/run, whose fuzzing only says so; the build folders
# start empty.
new_tree() {
  tree="$work/tree-$1"
  mkdir -p "$tree/scripts" "$tree/examples" "$tree/.ci" "$tree/tests/files/fuzz"
  cp "$scripts"/*.sh "$tree/scripts/"
  cp "$ci/run" "$tree/.ci/run"
  printf '#!/bin/bash\necho "fuzz: no findings"\n' >"$tree/tests/files/fuzz/run.sh"
  export FAKE_LOG="$work/log-$1" FAKE_MISSING="" FAKE_UID=1000 FAKE_USER=bob FAKE_GROUPS=bob
  export FAKE_SUDO_NOPASSWD=0 FAKE_SUDO_LIST="" FAKE_SUDO_PASSWORD=0 FAKE_APT_STATUS=0
  export FAKE_SKIPPED="" FAKE_CTEST="" FAKE_CTEST_STATUS=0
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
# The same on a terminal of its own, where sudo can ask for a password.
run_on_terminal() {
  out="$work/out"
  SHELL=/bin/bash script -qec "PATH='$fake' bash '$tree/scripts/$1'" /dev/null >"$out" 2>&1 \
    </dev/null
  status=$?
}
run_ci() {
  out="$work/out"
  PATH="$fake" setsid -w bash "$tree/.ci/run" >"$out" 2>&1 </dev/null
  status=$?
}

case_name="run builds only the program, then starts it on the example"
new_tree run
run run.sh
expect_success
expect_in "$FAKE_LOG" "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZW_WERROR=ON"
expect_in "$FAKE_LOG" "cmake --build $tree/build -j 2 --target zonewright"
expect_in "$FAKE_LOG" "zonewright $tree/examples/acetate-buffer.zwd"
expect_not_in "$FAKE_LOG" "ctest"

case_name="test after run keeps the folder's configuration and builds everything"
: >"$FAKE_LOG"
run test.sh
expect_success
expect_not_in "$FAKE_LOG" "-G Ninja"
expect_in "$FAKE_LOG" "cmake --build $tree/build -j 2"
expect_not_in "$FAKE_LOG" "--target"
expect_in "$FAKE_LOG" "ctest --test-dir $tree/build"

case_name="test on a folder configured without -Werror configures it again with it"
new_tree werror
mkdir -p "$tree/build"
printf 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo\nZW_WERROR:BOOL=OFF\n' >"$tree/build/CMakeCache.txt"
run test.sh
expect_success
expect_in "$FAKE_LOG" "-B $tree/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZW_WERROR=ON"
expect_in "$tree/build/CMakeCache.txt" "ZW_WERROR:STRING=ON"

case_name="the sanitizer build has its own folder and options"
run test.sh --sanitize
expect_in "$FAKE_LOG" "-B $tree/build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug"
expect_in "$FAKE_LOG" "ctest --test-dir $tree/build-asan"

# The program's packages and the tests' packages.
run_packages="cmake ninja-build g++ qt6-base-dev libqcustomplot-dev"
test_packages="libgtest-dev libgmock-dev libbenchmark-dev libeigen3-dev poppler-utils clang libclang-rt-14-dev"
for command in run.sh test.sh; do
  case_name="$command as root on a machine without any of the packages"
  new_tree "bare-$command"
  export FAKE_MISSING="$run_packages $test_packages" FAKE_UID=0
  run "$command"
  expect_success
  if [ "$command" = run.sh ]; then
    expect_line "$FAKE_LOG" "apt-get install -y -qq --no-install-recommends $run_packages"
  else
    expect_line "$FAKE_LOG" "apt-get install -y -qq --no-install-recommends $run_packages $test_packages"
  fi
done
case_name="run's message without root names only the program's packages"
new_tree bare-no-root
export FAKE_MISSING="$run_packages $test_packages"
run run.sh
expect_stop
expect_line "$out" "Zonewright needs these packages, which are not installed: $run_packages"
expect_not_in "$out" "libgtest-dev"

case_name="test after run on a machine without the tests' packages configures the folder again"
new_tree skipped
export FAKE_SKIPPED="tests;benchmarks"
run run.sh
expect_success
: >"$FAKE_LOG"
run run.sh  # the program alone: what it left out is no reason to configure again
expect_not_in "$FAKE_LOG" "-G Ninja"
export FAKE_SKIPPED=""
run test.sh
expect_success
expect_in "$FAKE_LOG" "-B $tree/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZW_WERROR=ON"
expect_in "$FAKE_LOG" "ctest --test-dir $tree/build"
case_name="test refuses a build that still leaves the tests out"
export FAKE_SKIPPED="tests;benchmarks"
sed -i 's/^ZW_SKIPPED:.*/ZW_SKIPPED:INTERNAL=tests;benchmarks/' "$tree/build/CMakeCache.txt"
: >"$FAKE_LOG"
run test.sh
expect_stop
expect_in "$out" "Not built, their packages were not found: tests, benchmarks"
expect_not_in "$FAKE_LOG" "ctest"

# What a user reads.
case_name="installing shows one line for apt-get, none of its own output"
new_tree quiet-apt
export FAKE_MISSING="cmake qt6-base-dev" FAKE_UID=0
run run.sh
expect_success
expect_in "$out" "Installing with apt-get: cmake qt6-base-dev"
expect_not_in "$out" "Unpacking"
expect_in "$FAKE_LOG" "apt-get with DEBIAN_FRONTEND=noninteractive"
expect_lines_at_most "$out" 5
case_name="a failing apt-get shows its whole output and stops"
export FAKE_APT_STATUS=100
: >"$FAKE_LOG"
run run.sh
expect_stop
expect_in "$out" "Unpacking package-1 (1.0) ..."
expect_in "$out" "Unpacking package-300 (1.0) ..."
expect_in "$out" "apt-get failed"
expect_not_in "$FAKE_LOG" "cmake"

case_name="tests that pass: the build's progress and CTest's summary, no line per test"
new_tree passing
run test.sh
expect_success
expect_in "$out" "[2/2] Linking CXX executable app/zonewright"
expect_in "$out" "100% tests passed, 0 tests failed out of 3"
expect_in "$out" "Total Test time (real) =   0.53 sec"
expect_not_in "$out" "Test #"
expect_not_in "$out" "Start 1"
expect_lines_at_most "$out" 8
expect_in "$FAKE_LOG" "ctest --test-dir $tree/build --output-on-failure --test-output-size-failed 100000000 --no-tests=error -j 2"

case_name="tests that fail: each with its whole output, and CTest's summary"
export FAKE_CTEST="$failing" FAKE_CTEST_STATUS=8
run test.sh
[ "$status" -eq 8 ] || fail "status $status"
for line in "1/3 Test #1: NumericsTest.One ***Failed    0.01 sec" \
            "numerics_test.cpp:12: Failure" "Expected equality of these values: 1 and 2" \
            "[  FAILED  ] NumericsTest.One (0 ms)" "3/3 Test #3: scripts ***Timeout 120.00 sec" \
            "FAIL: a scripts case" "33% tests passed, 2 tests failed out of 3" \
            "The following tests FAILED:" "3 - scripts (Timeout)"; do
  expect_in "$out" "$line"
done
expect_not_in "$out" "NumericsTest.Two"
expect_not_in "$out" "Start 3"
case_name="no tests at all fail, with CTest's word for it"
export FAKE_CTEST="$none"
run test.sh
[ "$status" -eq 8 ] || fail "status $status"
expect_in "$out" "No tests were found!!!"

case_name=".ci/run: a heading before each phase and the count of both test runs last"
new_tree ci
run_ci
expect_success
headings="$(grep '^==== ' "$out")"
[ "$headings" = "==== Tests ====
==== Tests under AddressSanitizer and UndefinedBehaviorSanitizer ====
==== Fuzzing the file readers ====" ] || fail "headings: $headings"
expect_in "$out" "fuzz: no findings"
expect_last_line "$out" "6 passed, 0 failed"
case_name=".ci/run stops at failing tests with their count"
export FAKE_CTEST="$failing" FAKE_CTEST_STATUS=8
run_ci
[ "$status" -eq 8 ] || fail "status $status"
expect_not_in "$out" "==== Tests under"
expect_in "$out" "[  FAILED  ] NumericsTest.One (0 ms)"
expect_last_line "$out" "1 passed, 2 failed"
case_name=".ci/run counts a set-up that fails before the tests as a failure"
new_tree ci-setup
export FAKE_MISSING="cmake"
run_ci
expect_stop
expect_last_line "$out" "0 passed, 1 failed"
case_name=".ci/run counts failed fuzzing"
new_tree ci-fuzz
printf '#!/bin/bash\necho "fuzz: fuzz_document found a problem"\nexit 1\n' \
  >"$tree/tests/files/fuzz/run.sh"
run_ci
expect_stop
expect_last_line "$out" "6 passed, 1 failed"

# Missing packages: who may install them, and what the user is told otherwise.
line="apt-get update && apt-get install -y -qq --no-install-recommends cmake qt6-base-dev"
for who in "no sudo" "sudo refused" "sudo without a terminal" "sudo without a terminal, not a sudoer" \
           "sudo asking on a terminal" "sudo refusing on a terminal" "passwordless sudo" "root"; do
  case_name="missing packages, $who"
  new_tree "${who// /-}"
  export FAKE_MISSING="cmake qt6-base-dev"
  [ "$who" = "no sudo" ] || with_sudo
  case "$who" in
    "sudo refused") export FAKE_SUDO_LIST="Sorry, user bob may not run sudo on host." ;;
    "sudo without a terminal") export FAKE_GROUPS="bob sudo" ;;
    "sudo asking on a terminal") export FAKE_SUDO_PASSWORD=1 ;;
    "passwordless sudo") export FAKE_SUDO_NOPASSWD=1 ;;
    "root") export FAKE_UID=0 ;;
  esac
  case "$who" in
    *"on a terminal") run_on_terminal run.sh ;;
    *) run run.sh ;;
  esac
  case "$who" in
    "sudo asking on a terminal" | "passwordless sudo")
      expect_success
      expect_in "$FAKE_LOG" "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends cmake qt6-base-dev"
      expect_in "$FAKE_LOG" "apt-get with DEBIAN_FRONTEND=noninteractive"
      ;;
    "root")
      expect_success
      expect_in "$FAKE_LOG" "apt-get install -y -qq --no-install-recommends cmake qt6-base-dev"
      expect_not_in "$FAKE_LOG" "sudo"
      ;;
    *)
      expect_stop
      expect_in "$out" "not installed: cmake qt6-base-dev"
      expect_in "$out" "  $line"
      expect_in "$out" "su -c '$line'"
      expect_not_in "$FAKE_LOG" "apt-get"
      expect_not_in "$FAKE_LOG" "cmake"
      case "$who" in
        "no sudo")
          expect_in "$out" "sudo is not installed, so they must be installed as root:" ;;
        "sudo refused" | "sudo without a terminal, not a sudoer")
          expect_in "$out" "sudo is installed, but bob may not use it, so they must be installed as root:" ;;
        "sudo without a terminal")
          expect_in "$out" "sudo would ask bob for a password, but there is no terminal here"
          expect_in "$out" "from a terminal, or install them as root:" ;;
        "sudo refusing on a terminal")
          expect_in "$FAKE_LOG" "sudo -v"
          expect_in "$out" "sudo did not accept bob" ;;
      esac
      ;;
  esac
done

[ "$failures" -eq 0 ] && echo "scripts: all cases passed"
exit $((failures > 0))
