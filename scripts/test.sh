#!/bin/sh
# Set-up, configure, build into build/ (or $KS_BUILD_DIR) and run the whole test suite.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
build_dir=${KS_BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" ${KS_CMAKE_ARGS:-}
cmake --build "$build_dir" -j "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
