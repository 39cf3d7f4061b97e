#!/usr/bin/env bash
# Times the report engine printing a call log of N calls (1,000,000 unless given) in name order
# through the name listing's template, against the sqlite3 tool writing the same rows, ordered
# by name and number (COLLATE NOCASE), into a file. The two run in turn RUNS times (3 unless
# given); the best time of each counts. Prints both and their ratio (engine / sqlite3; the goal is 1.2
# or less), last as "report_engine ratio R".
#   bench/run_report_engine.sh [N]        BUILD=<build folder> to use another build
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$top/build}
count=${1:-1000000}
runs=${RUNS:-3}

targets=report_engine
# shellcheck source=bench/calllog_file.sh
source "$top/bench/calllog_file.sh"

# The time of one run of a command, in seconds.
timed() {
    local start
    start=$(now)
    "$@"
    awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'
}
smaller() { awk -v a="$1" -v b="${2:-$1}" 'BEGIN { print (a < b ? a : b) }'; }

engine() {
    "$build/bench/report_engine" "$file" "$top/data/Etat/EtatNom.rpt" "$work/LstNoms.txt"
}
tool() {
    sqlite3 "$file" "SELECT Idx, Num, Noms, Dates, Heures, Durees, Tarifs FROM Comm ORDER BY \
Noms COLLATE NOCASE, Num COLLATE NOCASE, Idx" >"$work/sqlite3.txt"
}

# The two in turn, so that both meet the same load on the machine.
ours="" yardstick=""
for ((run = 0; run < runs; run++)); do
    ours=$(smaller "$(timed engine)" "$ours")
    yardstick=$(smaller "$(timed tool)" "$yardstick")
done

echo "calls: $count, best of $runs runs"
echo "report engine, French order, into LstNoms.txt: $ours s ($(wc -l <"$work/LstNoms.txt") lines)"
echo "sqlite3 tool, ORDER BY ... COLLATE NOCASE into a file: $yardstick s ($(wc -l <"$work/sqlite3.txt") lines)"
awk -v a="$ours" -v b="$yardstick" 'BEGIN { printf "report_engine ratio %.2f\n", a / b }'
