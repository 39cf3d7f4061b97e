#!/usr/bin/env bash
# Times the name listing's dynaset (open, then read every field of every record) over a call log
# of N calls (1,000,000 unless given), against the sqlite3 tool's own sorted query over the same
# file. Prints both times and their ratio (ours / sqlite3; the goal is 1.0 or less).
#   bench/run_storage.sh [N]        BUILD=<build folder> to use another build
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$top/build}
count=${1:-1000000}

targets=dynaset_open
# shellcheck source=bench/calllog_file.sh
source "$top/bench/calllog_file.sh"

start=$(now)
"$build/bench/dynaset_open" "$file"
ours=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')

start=$(now)
sqlite3 "$file" "SELECT Idx, Num, Noms, Dates, Heures, Durees FROM Comm ORDER BY Noms COLLATE NOCASE, Num COLLATE NOCASE, Idx" >/dev/null
tool=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')

echo "calls: $count"
echo "dynaset (French order), open and read every field: $ours s"
echo "sqlite3 tool, ORDER BY ... COLLATE NOCASE to /dev/null: $tool s"
awk -v a="$ours" -v b="$tool" 'BEGIN { printf "ratio: %.2f\n", a / b }'
