#!/bin/sh
# The KsoL reader's fuzz target for 50 seconds, seeded with the reader's test
# documents; each option the reader accepts is written and read back to the
# same text, and one that does not come back fails the step
# (scripts/fuzz-common.sh).
set -eu
cd "$(dirname "$0")/../.."
. scripts/fuzz-common.sh

fuzz_build tests/options/fuzz build-fuzz-ksol
fuzz_run build-fuzz-ksol ksol_fuzz 50 tests/options/fuzz/ksol.dict tests/options/data tests/options/fuzz/seeds
