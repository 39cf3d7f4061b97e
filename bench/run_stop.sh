#!/usr/bin/env bash
# The counter's Stop until its record and block are on disk, over the folder of 1,000,000
# calls and their report file, against a bare program doing the same synced insert and append
# through SQLite's own file layer (bench/stop_record): "stop ratio R", goal <= 1.5, and
# "stop ms M".
#   bench/run_stop.sh [rounds, 100]
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require stop_record
data=$(the_folder)
# A copy: the stops add calls.
folder=$work/stop
rm -rf "$folder"
cp -r "$data" "$folder"
quiet "$build/bench/stop_record" "$folder" "${1:-100}"
rm -rf "$folder"
