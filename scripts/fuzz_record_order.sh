#!/usr/bin/env bash
# Fuzzes the kept reads of the call log (the listings' orders, the selection's, a search's LIKE)
# against a plain read sorted and matched by the French rules, with libFuzzer and
# AddressSanitizer.
# Usage: scripts/fuzz_record_order.sh [seconds, 120]
# Builds in build-fuzz-order/ with clang; the corpus and any crash file stay there, out of git.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-120}
build="$top/build-fuzz-order"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCALVORA_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer" \
    >/dev/null
cmake --build "$build" -j 3 --target fuzz_record_order
corpus="$build/corpus/record_order"
mkdir -p "$corpus"
# Seeds: a search's field and pattern, then records of five fields, each a kind byte (0 no value,
# 1 an earlier record's, 2 the same in another case, else a new text), then its bytes.
if [ -z "$(ls -A "$corpus")" ]; then
    printf '\x01\x03*mi\x03\x0aMartin\x03\x06\x90mile\x03\x0812/05/98\x03\x0510:00\x03\x01\x31' \
        >"$corpus/names"
    printf '\x00\x02a*\x03\x0c\xf0\xf1\xf2\x99\xaa\xe1\x03\x03\xec\xed\xfb\x00\x00\x00\x02\x00' \
        >"$corpus/accents"
    printf '\x02\x01?\x03\x02\xfc\xfd\x01\x00\x0a\x01\x00\x01\x00\x01\x00\x01\x00\x01\x00' \
        >"$corpus/equal"
fi
cd "$build"
QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_record_order" -max_total_time="$seconds" \
    -max_len=4096 "$corpus"
