#!/usr/bin/env bash
# Every benchmark in turn, over the README's build (build/, or BUILD=<folder>), which it does
# not make; one program folder as years of use leave it (1,000,000 calls to 100,000
# correspondents and their report file, made once in about a minute) serves them all. Prints each
# result line ("NAME ratio R", "NAME ms M", "NAME_peak_bytes_per_call N", ...) with the details
# on standard error; about ten minutes. Not run by CI. BENCH_CORES names the two cores (0,1 when
# unset).
#   bench/run_all.sh
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
export BENCH_WORK=$work
for script in run_startup.sh run_directory.sh run_calllog.sh run_report_engine.sh \
    run_report_file.sh run_stop.sh; do
    echo "== ${script%.sh}" >&2
    bash "$here/$script" || { echo "${script%.sh} failed" >&2; failed=1; }
done
exit "${failed:-0}"
