#!/bin/sh
# The MPS converter's fuzz target for 50 seconds, seeded with the converter's
# test files and models that reach every section (scripts/fuzz-common.sh).
set -eu
cd "$(dirname "$0")/../.."
. scripts/fuzz-common.sh

fuzz_build tests/instance/mpsfuzz build-fuzz-mps
# CoinMpsIO keeps blocks when a read fails; tests/lsan.supp names that frame.
LSAN_OPTIONS=suppressions="$(pwd)/tests/lsan.supp"
export LSAN_OPTIONS
fuzz_run build-fuzz-mps mps_fuzz 50 tests/instance/mpsfuzz/mps.dict tests/instance/mpsfuzz/seeds tests/instance/data
