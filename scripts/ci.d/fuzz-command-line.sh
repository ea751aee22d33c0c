#!/bin/sh
# The command-line scanner's fuzz target for 45 seconds, seeded with a command
# line and a configuration file; a value stored that the text does not hold
# fails the step too (scripts/fuzz-common.sh).
set -eu
cd "$(dirname "$0")/../.."
. scripts/fuzz-common.sh

fuzz_build tests/app/fuzz build-fuzz-command-line
fuzz_run build-fuzz-command-line command_line_fuzz 45 tests/app/fuzz/command_line.dict tests/app/fuzz/seeds
