#!/bin/sh
# The README's first command on the shipped example: its KsrL result must be
# well-formed and report an optimal solution.
set -eu
cd "$(dirname "$0")/../.."

output=$(./scripts/run-example.sh)
# xmllint also warns that the documents' namespace name is no absolute URI; only its verdict counts.
if ! complaint=$(printf '%s\n' "$output" | xmllint --noout - 2>&1) ||
    ! printf '%s\n' "$output" | grep -q '<status type="optimal">'; then
    printf '%s\n%s\n' "$output" "$complaint"
    echo "run-example: the example did not give an optimal, well-formed KsrL result" >&2
    exit 1
fi
echo "run-example: optimal KsrL result"
