#!/usr/bin/env bash
# The call-log windows over the folder of 1,000,000 calls (or N), each a fresh process of
# bench/calllog_bench clicking the main window's command, in turn with the sqlite3 tool writing
# the very lines the window shows, in the window's order, to /dev/null (its NOCASE order
# standing for our French one; its whole run):
#   listing_index, listing_num, listing_noms, listing_dates, listing_heures
#                   a listing's button clicked until its window is painted      goal <= 0.5
#   selection_load  the selection window's button, the same                     goal <= 0.5
#   search_noms     a search for "*ar*" by name until its list is painted       goal <= 1.5
#   group_noms      the name group report printed into its file (the yardstick writes every
#                   field of the same rows, in the same order, into a file)     goal <= 1.5
# Each also prints "NAME ms M", from the click to the painted window (goal <= 1000), and the
# memory the windows add at their peak (VmHWM less the resident size before), per call of the
# log: listing_*_peak_bytes_per_call, selection_peak_bytes_per_call (the opening and a search)
# and group_noms_peak_bytes_per_call (goal <= 100), and listing_bytes_per_call, what the name
# listing keeps.
#   bench/run_calllog.sh [repetitions, 5] [N]
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
runs=${1:-5}
count=${2:-1000000}
require calllog_bench

folder=$(data_folder "$count" 100000)
file=$folder/Bdd/Calvora.mdb
mkdir -p "$folder/Print"
export XDG_CONFIG_HOME=$work/config-calllog

# The fields named, each COLLATE NOCASE, between commas.
nocase() {
    local field out=() IFS=,
    for field in "$@"; do out+=("$field COLLATE NOCASE"); done
    echo "${out[*]}"
}
declare -A query=(
    [listing_index]="SELECT Idx || '     (' || Num || ' - ' || Noms || ')' FROM Comm
        ORDER BY Idx, $(nocase Num Noms)"
    [listing_num]="SELECT Num || '   (' || Noms || ' )' FROM Comm
        ORDER BY $(nocase Num Noms), Idx"
    [listing_noms]="SELECT Noms || '   (' || Num || ')' FROM Comm
        ORDER BY $(nocase Noms Num), Idx"
    [listing_dates]="SELECT Dates || '   (' || Num || '  -  ' || Noms || ')' FROM Comm
        ORDER BY $(nocase Dates Num Noms Heures)"
    [listing_heures]="SELECT Heures || '   ( ' || Durees || ')   ' || Num || ' - ' || Noms FROM Comm
        ORDER BY $(nocase Heures Num Noms), Idx"
    [selection_load]="SELECT Num || '   ( Idx=' || Idx || ') --> ' || Noms FROM Comm
        ORDER BY Num COLLATE NOCASE, Idx, Noms COLLATE NOCASE"
    [search_noms]="SELECT Noms || '  ' || Num FROM Comm WHERE Noms LIKE '%ar%'"
    [group_noms]="SELECT Idx, Num, Noms, Dates, Heures, Durees, Tarifs FROM Comm
        WHERE Noms COLLATE NOCASE BETWEEN 'A*' AND 'Zz*Z*' ORDER BY $(nocase Noms Num), Idx"
)
declare -A goal=([search_noms]=1.5 [group_noms]=1.5)
declare -A peak_name=([search_noms]=selection [group_noms]=group_noms)
# The yardstick writes to /dev/null, but the group report's into a file, as the report does.
declare -A output=([group_noms]=$folder/Print/tool.txt)

for figure in listing_index listing_num listing_noms listing_dates listing_heures selection_load \
    search_noms group_noms; do
    ours=() tools=() peaks=() kept=()
    for ((run = 0; run < runs; run++)); do
        line=$(quiet "$build/bench/calllog_bench" "$figure" "$folder")
        read -r _ ms _ peak _ keeps _ lines <<<"$line"
        if [[ $figure == listing_* || $figure == selection_load ]] && ((lines != count)); then
            echo "$figure shows $lines lines, not $count" >&2
            exit 1
        fi
        ours+=("$ms") peaks+=("$peak") kept+=("$keeps")
        timed_output=${output[$figure]:-/dev/null} timed sqlite3 "$file" "${query[$figure]}"
        tools+=("$(seconds "$timed_us")")
    done
    ms=$(median "${ours[@]}")
    ratio "$figure" "$(awk -v ms="$ms" 'BEGIN { print ms / 1e3 }')" "$(median "${tools[@]}")" \
        "${goal[$figure]:-0.5}" sqlite3
    echo "$figure ms $ms"
    case $figure in listing_* | group_noms | search_noms)
        awk -v n="${peak_name[$figure]:-$figure}_peak_bytes_per_call" -v b="$(median "${peaks[@]}")" \
            -v c="$count" 'BEGIN { printf "%s %.0f\n", n, b / c }' ;;
    esac
    if [[ $figure == listing_noms ]]; then
        awk -v b="$(median "${kept[@]}")" -v c="$count" \
            'BEGIN { printf "listing_bytes_per_call %.0f\n", b / c }'
    fi
done
rm -f "$folder/Print/tool.txt"
