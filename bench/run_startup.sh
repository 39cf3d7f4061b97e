#!/usr/bin/env bash
# Calvora's start-up, from the process's start to the first painting of the main window and of
# the directory window in it (bench/startup_calvora: the program's main() with a watch on the
# paintings, laid in each program folder as the program is), each run a fresh process:
#   startup_empty  empty databases, no report file (the start-up ends on the notice box of the
#                  empty directory), against a bare Qt window showing one line
#                  (bench/startup_bare)                                               goal <= 1.5
#   startup_big    the folder as years leave it: 1,000,000 calls, 100,000 correspondents, every
#                  call's block in the report file; against the empty start-up plus the sqlite3
#                  tool listing the 100,000 names in name order                       goal <= 1.2
#   startup_report the same folder against the same folder whose report file holds only its
#                  last 1,000 blocks                                                  goal <= 1.2
#   startup_report_memory  the two start-ups' peak resident sizes, the same way      goal <= 1.2
# and "startup_big ms M" and "startup_report ms M", the start-up over the whole folder (the same
# wait under both names).
#   bench/run_startup.sh [repetitions, 15]
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
runs=${1:-15}
require startup_calvora startup_bare

empty=$(data_folder 0 0)
big=$(the_folder)
# The same folder, its report file cut to its last 1,000 blocks (eleven lines each): the records
# before the file's first block are the call log's history, which the start-up leaves alone.
last=$work/data-last-1000
if [[ ! -f $last/ready ]]; then
    rm -rf "$last"
    mkdir -p "$last/ReportText"
    for entry in Bdd Etat Help; do cp -r "$big/$entry" "$last/"; done
    tail -n 11000 "$big/ReportText/Calvora.txt" >"$last/ReportText/Calvora.txt"
    touch "$last/ready"
fi
names="SELECT Noms FROM Agenda ORDER BY Noms COLLATE NOCASE"

# The program lies in its program folder, as installed.
for folder in "$empty" "$big" "$last"; do cp "$build/bench/startup_calvora" "$folder/Calvora"; done
bare=(env "XDG_CONFIG_HOME=$work/config-bare" "$build/bench/startup_bare")
report_sizes() { wc -c "$big/ReportText/Calvora.txt" "$last/ReportText/Calvora.txt"; }
sizes_before=$(report_sizes)

# Runs one start-up and checks what ended it; adds its time to the array named $1 and its peak
# resident size to the array named $2 (when given).
measure() {
    local into=$1 peaks=$2 expected=$3 what kb
    shift 3
    timed_output=$work/startup.out timed "$@"
    read -r _ what kb <"$work/startup.out"
    [[ $what =~ ^($expected)$ ]] || {
        echo "the start-up did not end as expected: $(cat "$work/startup.out")" >&2
        exit 1
    }
    eval "$into+=($timed_us)"
    [[ -z $peaks ]] || eval "$peaks+=($kb)"
}

# Each program folder keeps its own registry values, as on a user's machine.
empties=() bares=() bigs=() lasts=() tools=() big_peaks=() last_peaks=()
for ((run = 0; run <= runs; run++)); do # the first round warms the caches, not counted
    measure empties "" "message|directory" env "XDG_CONFIG_HOME=$empty/config" "$empty/Calvora"
    measure bares "" window "${bare[@]}"
    measure bigs big_peaks directory env "XDG_CONFIG_HOME=$big/config" "$big/Calvora"
    measure lasts last_peaks directory env "XDG_CONFIG_HOME=$last/config" "$last/Calvora"
    timed sqlite3 "$big/Bdd/Agenda.mdb" "$names"
    tools+=("$timed_us")
    if ((run == 0)); then
        empties=() bares=() bigs=() lasts=() tools=() big_peaks=() last_peaks=()
    fi
done
# The pair matched: a start-up that mended it would not be the one measured.
[[ $(report_sizes) == "$sizes_before" ]] || {
    echo "the start-up changed a report file that matched its call log" >&2
    exit 1
}

e=$(seconds "$(median "${empties[@]}")") b=$(seconds "$(median "${bares[@]}")")
g=$(seconds "$(median "${bigs[@]}")") l=$(seconds "$(median "${lasts[@]}")")
t=$(seconds "$(median "${tools[@]}")")
gp=$(median "${big_peaks[@]}") lp=$(median "${last_peaks[@]}")
echo "  start-up, process start to first painting, medians of $runs" >&2
ratio startup_empty "$e" "$b" 1.5 "bare window"
ratio startup_big "$g" "$(awk -v a="$e" -v b="$t" 'BEGIN { print a + b }')" 1.2 \
    "empty start-up ($e s) + sqlite3 names in order ($t s)"
ratio startup_report "$g" "$l" 1.2 "the report file's last 1,000 blocks only"
awk -v g="$g" 'BEGIN { printf "startup_big ms %.0f\nstartup_report ms %.0f\n", g * 1e3, g * 1e3 }'
echo "  peak resident size: $gp kB, with the last 1,000 blocks only $lp kB (goal <= 1.2)" >&2
awk -v a="$gp" -v b="$lp" 'BEGIN { printf "startup_report_memory ratio %.2f\n", a / b }'
