#!/usr/bin/env bash
# The directory window over 100,000 correspondents (bench/directory_bench):
#   directory_reload  "Mise à Jour", and closing then opening the window, against the sqlite3
#                     tool listing the names in name order                       goal <= 1.5
#                     and in milliseconds, from the click to the painted list   goal <= 1000
#   directory_select  a selection in the list at any place, handled and painted  goal < 1 ms
#   bench/run_directory.sh [rounds, 7]
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require directory_bench
folder=$(the_folder)
quiet "$build/bench/directory_bench" "$folder" "${1:-7}"
