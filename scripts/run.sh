#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zonewright on an example document.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
zw_install_deps
zw_build "$ZW_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
app="$ZW_ROOT/build/app/zonewright"
if [ ! -x "$app" ]; then
  echo "Zonewright's core is built; its main window is not built yet, so there is nothing to start."
  exit 0
fi
exec "$app" "${1:-$ZW_ROOT/examples/acetate-buffer.zwd}"
