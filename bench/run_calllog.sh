#!/usr/bin/env bash
# The call-log windows over a log of 1,000,000 calls (or N), each opening a fresh process of
# bench/calllog_bench, in turn with the sqlite3 tool doing the same work on the same file
# (its NOCASE order standing for our French one, its output to /dev/null):
#   listing_noms, listing_dates  a listing opened, its list filled and drawn   goal <= 1.0
#   selection_load  the selection window opened (one ordered read of the log)   goal <= 1.0
#   search_noms     a search for "*ar*" by name, its list filled               goal <= 1.5
#   group_noms      the name group report printed into its file                goal <= 1.5
# and the memory the windows add at their peak (VmHWM less the resident size before), per call
# of the log: listing_noms_, listing_dates_, selection_ (opening and a search) and group_noms_
# peak_bytes_per_call (goal <= 150), and listing_bytes_per_call, what the name listing keeps.
#   bench/run_calllog.sh [repetitions, 5] [N]
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
runs=${1:-5}
count=${2:-1000000}
require calllog_bench

folder=$(data_folder "$count" 100000)
file=$folder/Bdd/Calvora.mdb
mkdir -p "$folder/Print"

fields="SELECT Idx, Num, Noms, Dates, Heures, Durees FROM Comm"
declare -A query=(
    [listing_noms]="$fields ORDER BY Noms COLLATE NOCASE, Num COLLATE NOCASE, Idx"
    [listing_dates]="$fields ORDER BY Dates COLLATE NOCASE, Num COLLATE NOCASE, Noms COLLATE NOCASE, Heures COLLATE NOCASE"
    [selection_load]="SELECT * FROM Comm ORDER BY Num COLLATE NOCASE, Idx, Noms COLLATE NOCASE"
    [search_noms]="SELECT Idx, Num, Noms, Dates FROM Comm WHERE Noms LIKE '%ar%'"
    [group_noms]="SELECT Idx, Num, Noms, Dates, Heures, Durees, Tarifs FROM Comm
        WHERE Noms COLLATE NOCASE BETWEEN 'A*' AND 'Zz*Z*' ORDER BY Noms COLLATE NOCASE, Num COLLATE NOCASE, Idx"
)
declare -A goal=([listing_noms]=1.0 [listing_dates]=1.0 [selection_load]=1.0 [search_noms]=1.5
    [group_noms]=1.5)
declare -A peak_name=([listing_noms]=listing_noms [listing_dates]=listing_dates
    [search_noms]=selection [group_noms]=group_noms)

for figure in listing_noms listing_dates selection_load search_noms group_noms; do
    ours=() tools=() peaks=() kept=()
    for ((run = 0; run < runs; run++)); do
        line=$(quiet "$build/bench/calllog_bench" "$figure" "$folder")
        read -r _ took _ peak _ keeps <<<"$line"
        ours+=("$took") peaks+=("$peak") kept+=("$keeps")
        # The group report's yardstick writes a file too, as the report does.
        timed_output=$folder/Print/tool.txt timed sqlite3 "$file" "${query[$figure]}"
        tools+=("$(seconds "$timed_us")")
    done
    ratio "$figure" "$(median "${ours[@]}")" "$(median "${tools[@]}")" "${goal[$figure]}" sqlite3
    if [[ -n ${peak_name[$figure]:-} ]]; then
        awk -v n="${peak_name[$figure]}_peak_bytes_per_call" -v b="$(median "${peaks[@]}")" \
            -v c="$count" 'BEGIN { printf "%s %.0f\n", n, b / c }'
    fi
    if [[ $figure == listing_noms ]]; then
        awk -v b="$(median "${kept[@]}")" -v c="$count" \
            'BEGIN { printf "listing_bytes_per_call %.0f\n", b / c }'
    fi
done
rm -f "$folder/Print/tool.txt"
