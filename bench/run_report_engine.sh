#!/usr/bin/env bash
# The report engine printing a call log of 1,000,000 calls (or N) in name order through the
# name listing's template into a file (bench/report_engine, the whole process), against the
# sqlite3 tool writing the same rows ordered by name and number (COLLATE NOCASE) into a file,
# in turn: "report_engine ratio R", goal <= 1.2.
#   bench/run_report_engine.sh [repetitions, 5] [N]
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
runs=${1:-5}
count=${2:-1000000}
require report_engine

folder=$(data_folder "$count" 100000)
file=$folder/Bdd/Calvora.mdb
out=$work/report_engine
mkdir -p "$out"
query="SELECT Idx, Num, Noms, Dates, Heures, Durees, Tarifs FROM Comm
    ORDER BY Noms COLLATE NOCASE, Num COLLATE NOCASE, Idx"

ours=() tools=()
for ((run = 0; run < runs; run++)); do
    timed "$build/bench/report_engine" "$file" "$top/data/Etat/EtatNom.rpt" "$out/LstNoms.txt"
    ours+=("$timed_us")
    timed_output=$out/sqlite3.txt timed sqlite3 "$file" "$query"
    tools+=("$timed_us")
done
echo "  report engine: $(wc -l <"$out/LstNoms.txt") lines; sqlite3: $(wc -l <"$out/sqlite3.txt") lines" >&2
ratio report_engine "$(seconds "$(median "${ours[@]}")")" "$(seconds "$(median "${tools[@]}")")" \
    1.2 sqlite3
rm -rf "$out"
