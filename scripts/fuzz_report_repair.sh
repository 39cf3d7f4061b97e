#!/usr/bin/env bash
# Fuzzes the call-report file's start-up repair with libFuzzer and AddressSanitizer.
# Usage: scripts/fuzz_report_repair.sh [seconds, 120]
# Builds in build-fuzz/ with clang; the corpus and any crash file stay in build-fuzz/, out of git.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-120}
build="$top/build-fuzz"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCALVORA_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer" \
    >/dev/null
cmake --build "$build" -j 3 --target fuzz_report_repair
corpus="$build/corpus/report_repair"
mkdir -p "$corpus"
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
cd "$build"
QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_report_repair" -max_total_time="$seconds" \
    -max_len=4096 "$corpus"
