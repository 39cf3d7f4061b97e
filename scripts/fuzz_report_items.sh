#!/usr/bin/env bash
# Fuzzes the reading of the call-report file's items (in memory and from a file) against the
# reading rule, with libFuzzer and AddressSanitizer.
# Usage: scripts/fuzz_report_items.sh [seconds, 120]
# Builds in build-fuzz/ with clang, as scripts/fuzz_report_repair.sh; the corpus and any crash
# file stay in build-fuzz/, out of git.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-120}
build="$top/build-fuzz"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCALVORA_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer" \
    >/dev/null
cmake --build "$build" -j 3 --target fuzz_report_items
corpus="$build/corpus/report_items"
mkdir -p "$corpus"
# Seeds: lines with items, every kind of line end, accents in UTF-8 and in Windows-1252.
if [ -z "$(ls -A "$corpus")" ]; then
    printf ' Appel n\xc2\xb0 1\r\n Zo\xc3\xa9,  \xc3\x89mile, 0102\r\n\r\n***\r\n' >"$corpus/crlf"
    printf 'a,b\nc\rd\r\n\re, f\n' >"$corpus/mixed"
    printf 'Zo\xe9, \xc9mile\r\n,,\r\n' >"$corpus/old"
fi
cd "$build"
QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_report_items" -max_total_time="$seconds" \
    -max_len=4096 "$corpus"
