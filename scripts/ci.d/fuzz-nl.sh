#!/bin/sh
# Builds the nl reader's fuzz target with clang and runs it for 60 seconds
# (KS_FUZZ_SECONDS sets another time), seeded with the reader's text fixtures
# and their binary twins; what the reader accepts also goes through the
# converter and one evaluation of its trees. A crash, a sanitizer report, a
# leak or an input that takes longer than 10 seconds fails the step.
set -eu
cd "$(dirname "$0")/../.."

build_dir=build-fuzz-nl
cmake -S tests/nl/fuzz -B "$build_dir" \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j "$(nproc)"

# New inputs go to a corpus of the build; the fixtures are only read.
corpus="$build_dir/corpus"
seeds="$build_dir/seeds"
# The target passes accepted inputs to the converter through a file there.
TMPDIR="$build_dir/tmp"
export TMPDIR
mkdir -p "$corpus" "$seeds" "$TMPDIR"
"$build_dir/nl_fuzz_seeds" "$seeds" tests/nl/data/*.nl
# Standard output carries the reader's notices; libFuzzer reports on standard error.
"$build_dir/nl_fuzz" -max_total_time=${KS_FUZZ_SECONDS:-60} -timeout=10 -max_len=8192 -close_fd_mask=1 \
    -dict=tests/nl/fuzz/nl.dict -artifact_prefix="$build_dir/" \
    "$corpus" tests/nl/data "$seeds"
