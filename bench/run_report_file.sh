#!/usr/bin/env bash
# The report file's viewer over the call-report file of the folder of 1,000,000 calls (or N;
# 11 million lines, every call's block): "Contenu" clicked on the main window, the counter
# window in front, until its list is painted and the program is quiet (bench/calllog_bench
# report_file, a fresh process each time, the file in the page cache), against `cat` of the
# same file to /dev/null (its whole run), in turn:
#   report_file ratio R          goal <= 10
#   report_file ms M             from the click to the painted list, goal <= 1000
#   report_file_memory ratio R   the peak memory the command adds / the file's size, goal <= 0.25
#   bench/run_report_file.sh [repetitions, 5] [N]
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
runs=${1:-5}
count=${2:-1000000}
require calllog_bench

folder=$(data_folder "$count" 100000)
file=$folder/ReportText/Calvora.txt
export XDG_CONFIG_HOME=$work/config-report-file

ours=() cats=() memory=()
for ((run = 0; run < runs; run++)); do
    line=$(quiet "$build/bench/calllog_bench" report_file "$folder")
    read -r _ ms _ peak _ _ _ lines <<<"$line"
    ((lines >= count * 11)) || { echo "the list shows $lines lines, fewer than $((count * 11))" >&2; exit 1; }
    ours+=("$ms")
    memory+=("$(awk -v p="$peak" -v s="$(wc -c <"$file")" 'BEGIN { print p / s }')")
    timed cat "$file"
    cats+=("$(seconds "$timed_us")")
done
echo "  file of $count calls, $(wc -c <"$file") bytes; medians of $runs" >&2
ms=$(median "${ours[@]}")
ratio report_file "$(awk -v ms="$ms" 'BEGIN { print ms / 1e3 }')" "$(median "${cats[@]}")" 10 cat
echo "report_file ms $ms"
awk -v r="$(median "${memory[@]}")" 'BEGIN { printf "report_file_memory ratio %.2f\n", r }'
