#!/usr/bin/env bash
# Builds Calvora and the start-up benchmark, then times the start-up to the main window:
#   startup_empty: with empty databases, against a bare Qt window showing one line of text in
#                  the same font;
#   startup_big:   with a generated log of 1,000,000 calls and a directory of 100,000
#                  correspondents, against the same program with empty databases.
#   bench/run_startup.sh [runs] [calls] [correspondents]     BUILD=<build folder>
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$top/build}
runs=${1:-20}
calls=${2:-1000000}
correspondents=${3:-100000}
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$(nproc)" \
    --target Calvora startup_main startup_bare gen_calllog gen_directory >/dev/null

# Beside the build, not in /tmp: the start-up reads the disk the program would use.
work=$(mktemp -d "$build/startup-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/gen_calllog" "$work/Calvora.mdb" "$calls" >/dev/null
"$build/bench/gen_directory" "$work/directory" "$correspondents" >/dev/null

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/bench/startup_main" "$runs" "$build/Calvora/Calvora" "$build/bench/startup_bare" \
    "$work/Calvora.mdb" "$work/directory/Bdd/Agenda.mdb"
