#!/usr/bin/env bash
# Installs what building and running the program needs, builds the program (the tests and
# benchmarks are left to the test command), and starts Zonewright on an example document.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
zw_install_deps "${ZW_RUN_PACKAGES[@]}"
zw_build "$ZW_ROOT/build" "${ZW_BUILD_OPTIONS[@]}" -- zonewright
exec "$ZW_ROOT/build/app/zonewright" "${1:-$ZW_ROOT/examples/acetate-buffer.zwd}"
