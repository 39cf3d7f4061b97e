#!/usr/bin/env bash
# Fuzzes the reading of the call-report file's items (in memory and from a file) against the
# reading rule, with libFuzzer and AddressSanitizer.
# Usage: scripts/fuzz_report_items.sh [seconds, 120]
# Builds in build-fuzz/ with clang; the corpus and any crash file stay in build-fuzz/, out of git.
set -euo pipefail
# shellcheck source=fuzz_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/fuzz_lib.sh"
seconds=${1:-120}
fuzz_build report_items
# Seeds: lines with items, every kind of line end, accents in UTF-8 and in Windows-1252.
if [ -z "$(ls -A "$corpus")" ]; then
    printf ' Appel n\xc2\xb0 1\r\n Zo\xc3\xa9,  \xc3\x89mile, 0102\r\n\r\n***\r\n' >"$corpus/crlf"
    printf 'a,b\nc\rd\r\n\re, f\n' >"$corpus/mixed"
    printf 'Zo\xe9, \xc9mile\r\n,,\r\n' >"$corpus/old"
fi
fuzz_run report_items "$seconds"
