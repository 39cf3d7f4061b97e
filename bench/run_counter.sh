#!/usr/bin/env bash
# Runs the counter benchmarks from the build folder: the stop's time to durable against its
# physical floor, then the count's drift over a ten-minute call.
# Usage: bench/run_counter.sh [drift seconds, 600 by default]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$top/build"
cmake --build "$build" -j "$(nproc)" --target stop_record drift_counter >/dev/null
export QT_QPA_PLATFORM=offscreen
cd "$build"
echo "== stop to durable (1,000,000 calls, 100 stops)"
"$build/bench/stop_record" 1000000 100
echo "== drift of the count against the wall clock"
"$build/bench/drift_counter" "${1:-600}"
