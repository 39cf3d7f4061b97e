#!/usr/bin/env bash
# Builds Calvora and the start-up benchmark, then times the start-up with empty databases against
# a bare Qt window showing one line of text in the same font: prints "startup_empty ratio R".
#   bench/run_startup.sh [runs]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" -j "$(nproc)" --target Calvora startup_main startup_bare >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
exec "$top/build/bench/startup_main" "${1:-20}" "$top/build/Calvora/Calvora" "$top/build/bench/startup_bare"
