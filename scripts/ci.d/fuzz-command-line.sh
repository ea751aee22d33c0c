#!/bin/sh
# Builds the command-line scanner's fuzz target with clang and runs it for 45
# seconds (KS_FUZZ_SECONDS sets another time), seeded with a command line and
# a configuration file. A crash, a sanitizer report, a leak, a value stored
# that the text does not hold or an input that takes longer than 10 seconds
# fails the step.
set -eu
cd "$(dirname "$0")/../.."

build_dir=build-fuzz-command-line
cmake -S tests/app/fuzz -B "$build_dir" \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j "$(nproc)"

# New inputs go to a corpus of the build; the seeds are only read.
corpus="$build_dir/corpus"
mkdir -p "$corpus"
"$build_dir/command_line_fuzz" -max_total_time=${KS_FUZZ_SECONDS:-45} -timeout=10 -max_len=8192 \
    -dict=tests/app/fuzz/command_line.dict -artifact_prefix="$build_dir/" \
    "$corpus" tests/app/fuzz/seeds
