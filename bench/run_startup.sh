#!/usr/bin/env bash
# Calvora's start-up, from the process's start to the first painting of the main window and of
# the directory window in it (bench/startup_calvora: the program's main() with a watch on the
# paintings, laid in each program folder as the program is), each run a fresh process:
#   startup_empty  empty databases (the start-up ends on the notice box of the empty directory),
#                  against a bare Qt window showing one line (bench/startup_bare)     goal <= 1.5
#   startup_big    1,000,000 calls and 100,000 correspondents, against the empty start-up plus
#                  the sqlite3 tool listing the 100,000 names in name order           goal <= 1.2
#   bench/run_startup.sh [repetitions, 15]
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
runs=${1:-15}
require startup_calvora startup_bare

empty=$(data_folder 0 0)
big=$(data_folder 1000000 100000)
names="SELECT Noms FROM Agenda ORDER BY Noms COLLATE NOCASE"

# The program lies in its program folder, as installed.
cp "$build/bench/startup_calvora" "$empty/Calvora"
cp "$build/bench/startup_calvora" "$big/Calvora"
bare=(env "XDG_CONFIG_HOME=$work/config-bare" "$build/bench/startup_bare")

# Runs one start-up and checks what ended it; adds its time to the array named $1.
measure() {
    local into=$1 expected=$2
    shift 2
    timed_output=$work/startup.out timed "$@"
    grep -qE " ($expected)\$" "$work/startup.out" || {
        echo "the start-up did not end as expected: $(cat "$work/startup.out")" >&2
        exit 1
    }
    eval "$into+=($timed_us)"
}

# Each program folder keeps its own registry values, as on a user's machine.
empties=() bares=() bigs=() tools=()
for ((run = 0; run <= runs; run++)); do # the first round warms the caches, not counted
    measure empties "message|directory" env "XDG_CONFIG_HOME=$empty/config" "$empty/Calvora"
    measure bares window "${bare[@]}"
    measure bigs directory env "XDG_CONFIG_HOME=$big/config" "$big/Calvora"
    timed sqlite3 "$big/Bdd/Agenda.mdb" "$names"
    tools+=("$timed_us")
    if ((run == 0)); then
        empties=() bares=() bigs=() tools=()
    fi
done

e=$(seconds "$(median "${empties[@]}")") b=$(seconds "$(median "${bares[@]}")")
g=$(seconds "$(median "${bigs[@]}")") t=$(seconds "$(median "${tools[@]}")")
echo "  start-up, process start to first painting, medians of $runs" >&2
ratio startup_empty "$e" "$b" 1.5 "bare window"
ratio startup_big "$g" "$(awk -v a="$e" -v b="$t" 'BEGIN { print a + b }')" 1.2 \
    "empty start-up ($e s) + sqlite3 names in order ($t s)"
