#!/bin/sh
# Builds the KsoL reader's fuzz target with clang and runs it for 50 seconds
# (KS_FUZZ_SECONDS sets another time), seeded with the reader's test
# documents. Each option the reader accepts is written and read back to the
# same text. A crash, a sanitizer report, a leak, an accepted option that does
# not come back or an input that takes longer than 10 seconds fails the step.
set -eu
cd "$(dirname "$0")/../.."

build_dir=build-fuzz-ksol
cmake -S tests/options/fuzz -B "$build_dir" \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j "$(nproc)"

# New inputs go to a corpus of the build; the fixtures are only read.
corpus="$build_dir/corpus"
mkdir -p "$corpus"
# Standard output carries the reader's echo; libFuzzer reports on standard error.
"$build_dir/ksol_fuzz" -max_total_time=${KS_FUZZ_SECONDS:-50} -timeout=10 -max_len=8192 -close_fd_mask=1 \
    -dict=tests/options/fuzz/ksol.dict -artifact_prefix="$build_dir/" \
    "$corpus" tests/options/data tests/options/fuzz/seeds
