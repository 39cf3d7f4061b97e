#!/usr/bin/env bash
# The report-file command on a call-report file of 100,000 calls (or N; 1.1 million lines):
# its first opening in a fresh process until the list is filled and its first line shown
# (bench/report_file), the file in the page cache, against `cat` of the file to /dev/null (its
# whole run), in turn:
#   report_file ratio R          goal <= 10
#   report_file_memory ratio R   the peak memory the command adds / the file's size, goal <= 2
#   bench/run_report_file.sh [repetitions, 7] [N]
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
runs=${1:-7}
blocks=${2:-100000}
require report_file

folder=$work/report-file-$blocks
"$build/bench/report_file" write "$folder" "$blocks"
file=$folder/ReportText/Calvora.txt
cat "$file" >/dev/null # in the page cache

ours=() cats=() memory=()
for ((run = 0; run < runs; run++)); do
    read -r _ ms _ peak _ size _ lines < <(quiet "$build/bench/report_file" open "$folder")
    ((lines >= blocks * 11)) || { echo "the list shows $lines lines, fewer than $((blocks * 11))" >&2; exit 1; }
    ours+=("$(awk -v ms="$ms" 'BEGIN { print ms / 1e3 }')")
    memory+=("$(awk -v p="$peak" -v s="$size" 'BEGIN { print p / s }')")
    timed cat "$file"
    cats+=("$(seconds "$timed_us")")
done
echo "  file of $blocks calls, $(wc -c <"$file") bytes; medians of $runs" >&2
ratio report_file "$(median "${ours[@]}")" "$(median "${cats[@]}")" 10 cat
awk -v r="$(median "${memory[@]}")" 'BEGIN { printf "report_file_memory ratio %.2f\n", r }'
rm -rf "$folder"
