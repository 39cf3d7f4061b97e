# shellcheck shell=bash
# shellcheck disable=SC2154 # top, build, count and targets are the caller's
# Sourced by the call-log benchmarks: builds the targets they name in $targets (with
# gen_calllog), then writes a call log of $count calls to $file in a folder $work removed at
# exit, read once so that every timing starts from the same warm cache. Needs $top, $build and
# $count set, and the sqlite3 tool, which the benchmarks measure against.
command -v sqlite3 >/dev/null || { echo "sqlite3 is needed: apt-get install sqlite3" >&2; exit 1; }
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# shellcheck disable=SC2086 # the targets are words
cmake --build "$build" --target gen_calllog $targets -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/Calvora.mdb
"$build/bench/gen_calllog" "$file" "$count"
cat "$file" >/dev/null

now() { date +%s.%N; }
