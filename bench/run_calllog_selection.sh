#!/usr/bin/env bash
# Times the selection window and the name group report over a call log of N calls (1,000,000
# unless given), each paired in one run with the sqlite3 tool doing the same work on the same
# file, and prints one line "NAME ratio R" for each (ours / sqlite3):
#   selection_load  opening the window (two ordered passes over the log)   goal 1.0 or less
#   search_noms     a search for "*ar*" by name, its list filled            goal 1.5 or less
#   group_noms      the name group report printed and read back             goal 1.5 or less
#   bench/run_calllog_selection.sh [N]        BUILD=<build folder> to use another build
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$top/build}
count=${1:-1000000}

command -v sqlite3 >/dev/null || { echo "sqlite3 is needed: apt-get install sqlite3" >&2; exit 1; }
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target gen_calllog calllog_selection_bench -j "$(nproc)" >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Bdd" "$work/Etat" "$work/Print"
cp "$top"/data/Etat/*.rpt "$work/Etat/"
file=$work/Bdd/Calvora.mdb
"$build/bench/gen_calllog" "$file" "$count" >/dev/null
cat "$file" >/dev/null # the same warm cache for both

now() { date +%s.%N; }
# Our seconds for the step itself, as the benchmark prints them.
ours() {
    local line
    line=$("$build/bench/calllog_selection_bench" "$work" "$1" 2>/dev/null)
    echo "  $line" >&2
    awk '{ print $3 }' <<<"$line"
}
# The tool's seconds for its whole run.
tool() {
    local start seconds
    start=$(now)
    sqlite3 "$@" >/dev/null
    seconds=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')
    echo "  sqlite3 seconds $seconds" >&2
    echo "$seconds"
}

order="SELECT * FROM Comm ORDER BY Num COLLATE NOCASE, Idx, Noms COLLATE NOCASE"
group="SELECT Idx, Num, Noms, Dates, Heures, Durees, Tarifs FROM Comm
       WHERE Noms COLLATE NOCASE BETWEEN 'A*' AND 'Zz*Z*'
       ORDER BY Noms COLLATE NOCASE, Num COLLATE NOCASE, Idx"
# One ratio per pair; a busy machine makes single runs noisy, so three rounds and the median.
declare -A ratios
rounds=${ROUNDS:-3}
for ((round = 1; round <= rounds; round++)); do
    echo "round $round of $rounds (calls: $count)" >&2
    a=$(ours selection_load)
    b=$(tool "$file" "$order; $order;")
    ratios[selection_load]+="$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }') "

    a=$(ours search_noms)
    b=$(tool "$file" "SELECT * FROM Comm WHERE Noms LIKE '%ar%'")
    ratios[search_noms]+="$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }') "

    rm -f "$work/Print/GrpNoms.txt"
    a=$(ours group_noms)
    b=$(tool -cmd ".output $work/Print/tool.txt" "$file" "$group")
    ratios[group_noms]+="$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }') "
done
for name in selection_load search_noms group_noms; do
    tr ' ' '\n' <<<"${ratios[$name]}" | sed '/^$/d' | sort -g |
        awk -v n="$name" '{ r[NR] = $1 } END { printf "%s ratio %.2f\n", n, r[int((NR + 1) / 2)] }'
done
