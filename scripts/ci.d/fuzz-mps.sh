#!/bin/sh
# Builds the MPS converter's fuzz target with clang and runs it for 50 seconds
# (KS_FUZZ_SECONDS sets another time), seeded with the converter's test files
# and models that reach every section. A crash, a sanitizer report, a leak or
# an input that takes longer than 10 seconds fails the step.
set -eu
cd "$(dirname "$0")/../.."

build_dir=build-fuzz-mps
cmake -S tests/instance/mpsfuzz -B "$build_dir" \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j "$(nproc)"

# New inputs go to a corpus of the build; the fixtures are only read.
corpus="$build_dir/corpus"
mkdir -p "$corpus"
# CoinMpsIO keeps blocks when a read fails; tests/lsan.supp names that frame.
# Standard output carries CoinMpsIO's notices; libFuzzer reports on standard error.
LSAN_OPTIONS=suppressions="$(pwd)/tests/lsan.supp" \
"$build_dir/mps_fuzz" -max_total_time=${KS_FUZZ_SECONDS:-50} -timeout=10 -max_len=8192 -close_fd_mask=1 \
    -dict=tests/instance/mpsfuzz/mps.dict -artifact_prefix="$build_dir/" ${KS_FUZZ_ARGS:-} \
    "$corpus" tests/instance/mpsfuzz/seeds tests/instance/data
