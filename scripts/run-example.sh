#!/bin/sh
# Set-up, build the program into build/ (or $KS_BUILD_DIR) and solve an example
# of examples/ (production.ksil unless another is named), printing its KsrL
# result. Further arguments go to the program, e.g. -solver symphony.
#   ./scripts/run-example.sh [example-file] [program options...]
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
build_dir=${KS_BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" ${KS_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target KsSolverService >/dev/null

example=production.ksil
case "${1:-}" in
    ""|-*) ;;
    *) example=$1; shift ;;
esac
case "$example" in
    /*|./*|../*) file=$example ;;
    *) file=examples/$example ;;
esac
case "$file" in
    *.mps) format=-mps ;;
    *) format=-ksil ;;
esac

# The program prints its banner and the solvers' notices on standard output;
# the result goes to a file of its own so that it is printed alone. Standard
# output is shown only when no result was written.
work=$(mktemp -d "${TMPDIR:-/tmp}/ks-example.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
"$build_dir/src/app/KsSolverService" "$format" "$file" -ksrl "$work/result.ksrl" "$@" >"$work/output.txt" || status=$?
if [ -s "$work/result.ksrl" ]; then
    cat "$work/result.ksrl"
else
    cat "$work/output.txt"
fi
exit "$status"
