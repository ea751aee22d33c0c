#!/bin/sh
# Builds the KsiL reader's fuzz target with clang and runs it for 60 seconds
# (KS_FUZZ_SECONDS sets another time), seeded with the reader's test
# documents and a smooth nonlinear model that reaches the derivative code.
# A crash, a sanitizer report, a leak or an input that takes longer than 10
# seconds fails the step.
set -eu
cd "$(dirname "$0")/../.."

build_dir=build-fuzz
cmake -S tests/instance/fuzz -B "$build_dir" \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j "$(nproc)"

# New inputs go to a corpus of the build; the fixtures are only read.
corpus="$build_dir/corpus"
mkdir -p "$corpus"
# Standard output carries the reader's notices; libFuzzer reports on standard error.
"$build_dir/ksil_fuzz" -max_total_time=${KS_FUZZ_SECONDS:-60} -timeout=10 -max_len=8192 -close_fd_mask=1 \
    -dict=tests/instance/fuzz/ksil.dict -artifact_prefix="$build_dir/" \
    "$corpus" tests/instance/data/ksil tests/instance/fuzz/seeds
