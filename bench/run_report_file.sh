#!/usr/bin/env bash
# The report-file command on a call-report file of N calls (100,000 unless given: 1.1 million
# lines): time until the list is filled and its first line shown, against `cat` of the file to
# /dev/null in the same run, and the memory it takes against the file's size. Not run by CI.
#   bench/run_report_file.sh [N] [runs]     BUILD=<build folder> to use another build
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$top/build}
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target report_file -j "$(nproc)" >/dev/null
export QT_QPA_PLATFORM=offscreen
cd "$build"
"$build/bench/report_file" "${1:-100000}" "${2:-5}"
