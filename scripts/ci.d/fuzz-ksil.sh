#!/bin/sh
# The KsiL reader's fuzz target for 60 seconds, seeded with the reader's test
# documents and a smooth nonlinear model that reaches the derivative code
# (scripts/fuzz-common.sh).
set -eu
cd "$(dirname "$0")/../.."
. scripts/fuzz-common.sh

fuzz_build tests/instance/fuzz build-fuzz-ksil
fuzz_run build-fuzz-ksil ksil_fuzz 60 tests/instance/fuzz/ksil.dict tests/instance/data/ksil tests/instance/fuzz/seeds
