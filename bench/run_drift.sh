#!/usr/bin/env bash
# How far the counter's count drifts from the wall clock over one long call (bench/drift_counter,
# ten minutes unless given): not part of run_all.sh, for its length.
#   bench/run_drift.sh [seconds, 600]
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require drift_counter
quiet "$build/bench/drift_counter" "${1:-600}"
