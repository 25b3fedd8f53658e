#!/usr/bin/env bash
# Builds the file readers' fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each for
# FUZZ_SECONDS (30) seconds from the test fixtures and the examples. Fails on any crash, leak,
# undefined behaviour or hang; without clang it says so and does nothing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
seconds="${FUZZ_SECONDS:-30}"
dir="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, the fuzz targets are not built"
  exit 0
fi
probe="$(mktemp -d)"
printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' > "$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  rm -rf "$probe"
  echo "fuzz: clang++ cannot link libFuzzer (libclang-rt-dev missing), the fuzz targets are not built"
  exit 0
fi
rm -rf "$probe"
san="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZW_BUILD_FUZZERS=ON -DZW_BUILD_TESTS=OFF -DZW_BUILD_BENCH=OFF -DZW_BUILD_GUI=OFF \
    "-DCMAKE_CXX_FLAGS=$san" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" "$@"
fi
targets=(fuzz_document fuzz_binary10 fuzz_ini fuzz_database fuzz_graph fuzz_graph_file fuzz_open)
cmake --build "$dir" --target "${targets[@]}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  find "$root/tests/data/files" -maxdepth 1 -type f -exec cp -t "$work/$t/corpus/" {} +
  cp "$root"/examples/*.zwd "$work/$t/corpus/"
  exe="$(find "$dir" -name "$t" -type f -perm -u+x | head -n 1)"
  echo "fuzz: $t for ${seconds}s"
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
    "$exe" "$work/$t/corpus" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$work/$t/artifacts/" -print_final_stats=1 \
    > "$work/$t/log" 2>&1 || { tail -60 "$work/$t/log"; echo "fuzz: $t found a problem"; exit 1; }
  grep -E "^(stat::number_of_executed_units|Done)" "$work/$t/log" || true
done
echo "fuzz: no findings"
