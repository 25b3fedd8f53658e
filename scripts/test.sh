#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Shows the build's progress and
# CTest's summary; of the tests only those that did not pass, each with its whole output.
# --sanitize builds into build-asan with AddressSanitizer and UndefinedBehaviorSanitizer.
# With ZW_TEST_SUMMARY=FILE the counts "PASSED FAILED" go into FILE (for .ci/run).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
zw_install_deps "${ZW_RUN_PACKAGES[@]}" "${ZW_TEST_PACKAGES[@]}"
dir="$ZW_ROOT/build"
opts=("${ZW_BUILD_OPTIONS[@]}")
if [ "${1:-}" = "--sanitize" ]; then
  dir="$ZW_ROOT/build-asan"
  san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  opts=(-DCMAKE_BUILD_TYPE=Debug -DZW_WERROR=ON -DZW_BUILD_BENCH=OFF
        "-DCMAKE_CXX_FLAGS=$san" "-DCMAKE_EXE_LINKER_FLAGS=$san")
fi
zw_build "$dir" "${opts[@]}"
skipped="$(zw_skipped "$dir")"
if [ -n "$skipped" ]; then
  echo "Not built, their packages were not found: ${skipped//;/, }" >&2
  exit 1
fi

export QT_QPA_PLATFORM=offscreen
log="$dir/Testing/ctest-output.log"
mkdir -p "$dir/Testing"
echo "Running the tests (CTest's whole output goes to ${log#"$ZW_ROOT"/}) ..."
status=0
# CTest would cut a failing test's output after 300 kB (a sanitizer's report can be longer).
ctest --test-dir "$dir" --output-on-failure --test-output-size-failed 100000000 \
  --no-tests=error -j "$(nproc)" >"$log" 2>&1 || status=$?
# A result line that is not "Passed" starts what is shown: it, shortened, and the test's
# output up to the next result line; then everything from the summary on.
awk '
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
    shown = /\*\*\*/
    if (shown) { gsub(/ +\.+/, " "); sub(/^ +/, "") }
  }
  /^[0-9]+% tests passed/ { summary = 1 }
  /^ +Start +[0-9]+: / && !summary { next }
  shown || summary
' "$log"
grep -q '% tests passed' "$log" || cat "$log"  # no summary: whatever CTest said instead
if [ -n "${ZW_TEST_SUMMARY:-}" ]; then
  counts="$(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+)$/\2 \1/p' "$log")"
  if [ -n "$counts" ]; then
    read -r total failed <<<"$counts"
    echo "$((total - failed)) $failed" >"$ZW_TEST_SUMMARY"
  fi
fi
exit "$status"
