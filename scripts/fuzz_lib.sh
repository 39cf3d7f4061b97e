# Shared by the scripts/fuzz_*.sh: builds one libFuzzer target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, and runs it over its corpus there (out of git).
#   fuzz_build TARGET          sets $build and $corpus (build-fuzz/corpus/TARGET), made if missing
#   fuzz_run TARGET SECONDS [MAX_LEN, 4096]   runs the target for that long
# CALVORA_FUZZ_BUILD names another build folder, for a run beside one in build-fuzz/.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${CALVORA_FUZZ_BUILD:-$top/build-fuzz}"

fuzz_build() {
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCALVORA_FUZZ=ON \
        -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer" \
        >/dev/null
    cmake --build "$build" -j 3 --target "fuzz_$1"
    corpus="$build/corpus/$1"
    mkdir -p "$corpus"
}

fuzz_run() {
    cd "$build"
    QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_$1" -max_total_time="$2" -max_len="${3:-4096}" \
        "$corpus"
}
