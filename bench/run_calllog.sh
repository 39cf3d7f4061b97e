#!/usr/bin/env bash
# The call-log windows' figures over a log of N realistic calls (1,000,000 unless given). Each
# time is paired, in the same run and on the same file, with the sqlite3 tool doing the same
# work (its NOCASE order standing for our French one, its output to /dev/null); the line reads
# "<figure> ratio R" (ours / sqlite3, best of REPEAT runs each; goal 1.0 or less). A figure that
# is no time prints its own value: "<figure> V".
#   bench/run_calllog.sh [N] [figure...]     BUILD=<build folder>  REPEAT=<runs, 3>
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$top/build}
count=${1:-1000000}
shift || true
repeat=${REPEAT:-3}

# The figures, in the order printed, and the tool's query for those that are times.
FIGURES=(listing_noms listing_dates listing_bytes_per_call)
FIELDS="SELECT Idx, Num, Noms, Dates, Heures, Durees FROM Comm"
declare -A TOOL_QUERY=(
    [listing_noms]="$FIELDS ORDER BY Noms COLLATE NOCASE, Num COLLATE NOCASE, Idx"
    [listing_dates]="$FIELDS ORDER BY Dates COLLATE NOCASE, Num COLLATE NOCASE, Noms COLLATE NOCASE, Heures COLLATE NOCASE"
)
if (($# > 0)); then
    FIGURES=("$@")
fi

command -v sqlite3 >/dev/null || { echo "sqlite3 is needed: apt-get install sqlite3" >&2; exit 1; }
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target gen_calllog calllog_bench -j 4 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Bdd"
file=$work/Bdd/Calvora.mdb
"$build/bench/gen_calllog" "$file" "$count" >/dev/null
cat "$file" >/dev/null # the same warm cache for both

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}
now() { date +%s.%N; }
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

echo "calls: $count"
for figure in "${FIGURES[@]}"; do
    query=${TOOL_QUERY[$figure]:-}
    if [[ -z $query ]]; then
        value=$("$build/bench/calllog_bench" "$figure" "$work")
        echo "$figure $value"
        continue
    fi
    ours="" tool=""
    for ((run = 0; run < repeat; ++run)); do
        ours=$(best "$ours" "$("$build/bench/calllog_bench" "$figure" "$work")")
        start=$(now)
        sqlite3 "$file" "$query" >/dev/null
        tool=$(best "$tool" "$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')")
    done
    awk -v f="$figure" -v a="$ours" -v b="$tool" \
        'BEGIN { printf "%s ratio %.2f   (ours %.3f s, sqlite3 %.3f s)\n", f, a / b, a, b }'
done

# The selection window's and the group reports' figures, on a log of the same size.
if ((${#FIGURES[@]} == 3)) && [[ ${FIGURES[0]} == listing_noms ]]; then
    bash "$top/bench/run_calllog_selection.sh" "$count"
fi
