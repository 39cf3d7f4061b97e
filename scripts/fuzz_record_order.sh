#!/usr/bin/env bash
# Fuzzes the kept reads of the call log (the listings' orders, the selection's, a search's LIKE)
# against a plain read sorted and matched by the French rules, with libFuzzer and
# AddressSanitizer.
# Usage: scripts/fuzz_record_order.sh [seconds, 120]
# Builds in build-fuzz/ with clang (or in $CALVORA_FUZZ_BUILD); the corpus and any crash file
# stay there, out of git.
set -euo pipefail
# shellcheck source=fuzz_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/fuzz_lib.sh"
seconds=${1:-120}
fuzz_build record_order
# Seeds: a search's field and pattern, then records of five fields, each a kind byte (0 no value,
# 1 an earlier record's, 2 the same in another case, else a new text), then its bytes.
if [ -z "$(ls -A "$corpus")" ]; then
    printf '\x01\x03*mi\x03\x0aMartin\x03\x06\x90mile\x03\x0812/05/98\x03\x0510:00\x03\x01\x31' \
        >"$corpus/names"
    printf '\x00\x02a*\x03\x0c\xf0\xf1\xf2\x99\xaa\xe1\x03\x03\xec\xed\xfb\x00\x00\x00\x02\x00' \
        >"$corpus/accents"
    printf '\x02\x01?\x03\x02\xfc\xfd\x01\x00\x0a\x01\x00\x01\x00\x01\x00\x01\x00\x01\x00' \
        >"$corpus/equal"
    # A long log: the fuzzer's inputs grow from its largest seed.
    byte() { printf "\\x$(printf %02x "$1")"; }
    {
        printf '\x01\x02*e'
        for i in $(seq 0 199); do
            printf '\x03\x0a%010d' $((i * 7919 % 1000))
            case $((i % 4)) in
            0) printf '\x03\x0c\xec\x20\xed\xee\xf3\x85\x8a\x20\xf8\x20\xe1\x61' ;;
            1) printf '\x01' && byte $((i * 13 % 256)) ;;
            2) printf '\x0a' && byte $((i * 5 % 256)) ;;
            3) printf '\x00' ;;
            esac
            printf '\x03\x08%02d/%02d/98' $((i % 28 + 1)) $((i % 12 + 1))
            printf '\x03\x08%02d:%02d:%02d' $((i % 24)) $((i * 7 % 60)) $((i % 60))
            printf '\x03\x02' && byte $((0x80 + i % 64)) && byte $((0x41 + i % 26))
        done
    } >"$corpus/long"
fi
# Two hundred calls take 8 KiB.
fuzz_run record_order "$seconds" 16384
