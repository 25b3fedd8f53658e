#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# --sanitize builds into build-asan with AddressSanitizer and UndefinedBehaviorSanitizer.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
zw_install_deps
dir="$ZW_ROOT/build"
opts=("${ZW_BUILD_OPTIONS[@]}")
if [ "${1:-}" = "--sanitize" ]; then
  dir="$ZW_ROOT/build-asan"
  san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  opts=(-DCMAKE_BUILD_TYPE=Debug -DZW_WERROR=ON -DZW_BUILD_BENCH=OFF
        "-DCMAKE_CXX_FLAGS=$san" "-DCMAKE_EXE_LINKER_FLAGS=$san")
fi
zw_build "$dir" "${opts[@]}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
