#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer (undefined behaviour is
# fatal) in build-asan/ and runs the suite. Run after the README's test command has installed
# what the build needs.
#   scripts/test_sanitized.sh [parallel jobs, nproc]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${1:-$(nproc)}
build="$top/build-asan"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    >/dev/null
cmake --build "$build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$top/scripts/sanitizers.supp:print_suppressions=0"
cd "$build"
ctest --output-on-failure -j "$jobs"
