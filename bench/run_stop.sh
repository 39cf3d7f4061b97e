#!/usr/bin/env bash
# The counter's Stop until its record and block are on disk, over a call log of 1,000,000
# calls, against a bare program doing the same synced insert and append through SQLite's own
# file layer (bench/stop_record): "stop ratio R", goal <= 1.5.
#   bench/run_stop.sh [rounds, 100]
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require stop_record
data=$(data_folder 1000000 100000)
# A copy: the stops add calls.
folder=$work/stop
rm -rf "$folder"
cp -r "$data" "$folder"
quiet "$build/bench/stop_record" "$folder" "${1:-100}"
rm -rf "$folder"
