# shellcheck shell=bash
# Sourced by the bench/run_*.sh scripts. They build nothing: they take the README's build
# (build/, or BUILD=<folder>) and stop when a program they need is not there.
#
# Every process timed runs pinned to two cores (taskset -c 0,1), the program and its yardstick
# in turn in the same run; a figure is the median of the repetitions. A result is printed on
# standard output as "NAME ratio R" (or "NAME ms M", "NAME_peak_bytes_per_call N"); the
# details go to standard error.
#
# The data are made once in BENCH_WORK (a folder beside the build unless given, removed at the
# end unless given), so that scripts run one after the other by run_all.sh share them.
set -euo pipefail
# Numbers with a point, here and in awk and sort; the programs keep the user's language.
if [[ -n ${LC_ALL:-} ]]; then
    export LANG=$LC_ALL
    unset LC_ALL
fi
export LC_NUMERIC=C
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${BUILD:-$top/build}" 2>/dev/null && pwd) || {
    echo "no build folder: build the project first (see README)" >&2
    exit 1
}
command -v sqlite3 >/dev/null || { echo "the sqlite3 tool is needed: apt-get install sqlite3" >&2; exit 1; }
command -v taskset >/dev/null || { echo "taskset is needed: apt-get install util-linux" >&2; exit 1; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

if [[ -n ${BENCH_WORK:-} ]]; then
    work=$BENCH_WORK
    mkdir -p "$work"
else
    # Beside the build, not in /tmp: the timings need the disk the program would use.
    work=$(mktemp -d "$build/bench-XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    mkdir -p -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR=$work/runtime
fi

# The benchmark programs named, checked to be built.
require() {
    local program
    for program in "$@"; do
        [[ -x $build/bench/$program ]] ||
            { echo "$build/bench/$program is missing: build the project first (see README)" >&2; exit 1; }
    done
}

# Pinned to two cores, and bounded: no program may hang the run.
pinned() { timeout 600 taskset -c "${BENCH_CORES:-0,1}" "$@"; }

# Runs a command pinned, its output to $timed_output, and sets $timed_us to its wall clock
# time in microseconds, from its start to its end as seen from here. What it says on its error
# output is shown only when it fails (the offscreen platform's notices are many).
timed_output=/dev/null
timed() {
    local start end
    start=${EPOCHREALTIME/./}
    pinned "$@" >"$timed_output" 2>"$work/timed.err" || {
        cat "$work/timed.err" >&2
        echo "failed: $*" >&2
        exit 1
    }
    end=${EPOCHREALTIME/./}
    # shellcheck disable=SC2034 # read by the sourcing script
    timed_us=$((end - start))
}

seconds() { awk -v us="$1" 'BEGIN { print us / 1e6 }'; }
# Runs a benchmark program pinned, without the offscreen platform's notices.
quiet() { pinned "$@" 2> >(grep -v -e 'This plugin does not support' >&2); }

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# ratio NAME ours yardstick goal what...: prints "NAME ratio R" and the two times beside it.
ratio() {
    local name=$1 ours=$2 yardstick=$3 goal=$4
    shift 4
    awk -v n="$name" -v a="$ours" -v b="$yardstick" -v g="$goal" -v w="$*" 'BEGIN {
        printf "  %s: ours %.4f s, %s %.4f s (goal <= %s)\n", n, a, w, b, g > "/dev/stderr"
        printf "%s ratio %.2f\n", n, a / b }'
}

# The files the start-up and the group reports look for beside the executable.
add_program_files() {
    cp -r "$build/Calvora/Etat" "$build/Calvora/Help" "$1/"
    cp "$build/Calvora/HandPoin.ico" "$1/" 2>/dev/null || true
}

# A program folder as years of use leave it: a directory of $2 correspondents and a call log of
# $1 calls to them, every call's block in the call-report file (bench/gen_directory, then
# bench/gen_calllog), made once, its files read once so that every timing starts from the same
# warm cache. Prints its path. Every figure but the empty start-up takes the one folder of
# 1,000,000 calls and 100,000 correspondents: the_folder.
data_folder() {
    local calls=$1 correspondents=$2 folder
    folder=$work/data-$calls-$correspondents
    if [[ ! -f $folder/ready ]]; then
        require gen_calllog gen_directory
        echo "  making $folder" >&2
        "$build/bench/gen_directory" "$folder" "$correspondents" >/dev/null || exit 1
        "$build/bench/gen_calllog" "$folder" "$calls" | sed 's/^/  /' >&2 || exit 1
        add_program_files "$folder"
        touch "$folder/ready"
    fi
    cat "$folder"/Bdd/*.mdb "$folder"/ReportText/* >/dev/null 2>&1 || true
    echo "$folder"
}
the_folder() { data_folder 1000000 100000; }
