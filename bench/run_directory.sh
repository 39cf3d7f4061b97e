#!/usr/bin/env bash
# Times the directory window over 100,000 correspondents (or N): "Mise à Jour" and closing then
# opening it against the sqlite3 tool's sorted listing of the names, and the selection of a line
# against the same in a directory of 1,000. Prints "directory_reload ratio R" (goal 1.0 or less)
# and "directory_select ratio R" (goal 2 or less, each selection under 1 ms).
#   bench/run_directory.sh [N] [rounds]        BUILD=<build folder> to use another build
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$top/build}
count=${1:-100000}
rounds=${2:-7}

command -v sqlite3 >/dev/null || { echo "sqlite3 is needed: apt-get install sqlite3" >&2; exit 1; }
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target gen_directory directory_bench -j4 >/dev/null

# Beside the build, not in /tmp: the timings need the disk the program would use.
work=$(mktemp -d "$build/directory-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/gen_directory" "$work/large" "$count"
"$build/bench/gen_directory" "$work/small" 1000
cat "$work/large/Bdd/Agenda.mdb" >/dev/null # the same warm cache for both

QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
    "$build/bench/directory_bench" "$work/large" "$work/small" "$rounds"
