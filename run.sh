#!/usr/bin/env bash
# Builds (Release, incremental) and starts the program; arguments go to the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tools/setup.sh"
configure
cmake --build "$BUILD" --target zelkor
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$BUILD/bin/zelkor" "$@"
fi
exec "$BUILD/bin/zelkor" "$@"
