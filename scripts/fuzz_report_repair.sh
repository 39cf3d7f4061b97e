#!/usr/bin/env bash
# Fuzzes the call-report file's start-up repair with libFuzzer and AddressSanitizer.
# Usage: scripts/fuzz_report_repair.sh [seconds, 120]
# Builds in build-fuzz/ with clang; the corpus and any crash file stay in build-fuzz/, out of git.
set -euo pipefail
# shellcheck source=fuzz_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/fuzz_lib.sh"
seconds=${1:-120}
fuzz_build report_repair
# Seeds: two whole blocks, then the same cut short, with CR LF, LF and CR line ends.
if [ -z "$(ls -A "$corpus")" ]; then
    banner=' CALVORA - Copyright (c) Calvora - Tous droits réservés - Appel n° '
    block() {
        printf '%s%s\r\n\r\n T\xc3\xa9l\xc3\xa9phone    ============> 0102\r\n Destinataire ============> %s\r\n\r\n Date d'"'"'appel ============> MARDI 04/01/00\r\n Heure d'"'"'appel ===========> 14:05:09\r\n Temps de communication ==> 00:01:05\r\n Libell\xc3\xa9 =================> Tarif Plein\r\n\r\n%s\r\n' \
            "$banner" "$1" "$2" '***********************************************'
    }
    { block 1 Dupont; block 2 Martin; } >"$corpus/crlf"
    sed 's/\r$//' "$corpus/crlf" >"$corpus/lf"
    tr -d '\n' <"$corpus/crlf" >"$corpus/cr"
    { block 1 Dupont; block 2 Martin; block 4 Durand; } | head -c 700 >"$corpus/cut"
    printf '%s' '*****' >"$corpus/short"
fi
fuzz_run report_repair "$seconds"
