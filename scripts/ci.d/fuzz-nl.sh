#!/bin/sh
# The nl reader's fuzz target for 60 seconds, seeded with the reader's text
# fixtures and their binary twins; what the reader accepts also goes through
# the converter and one evaluation of its trees (scripts/fuzz-common.sh).
set -eu
cd "$(dirname "$0")/../.."
. scripts/fuzz-common.sh

build_dir=build-fuzz-nl
fuzz_build tests/nl/fuzz "$build_dir"
seeds="$build_dir/seeds"
# The target passes accepted inputs to the converter through a file there.
TMPDIR="$build_dir/tmp"
export TMPDIR
mkdir -p "$seeds" "$TMPDIR"
"$build_dir/nl_fuzz_seeds" "$seeds" tests/nl/data/*.nl
fuzz_run "$build_dir" nl_fuzz 60 tests/nl/fuzz/nl.dict tests/nl/data "$seeds"
