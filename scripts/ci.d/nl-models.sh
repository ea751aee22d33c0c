#!/bin/sh
# Converts and solves every nl model of ../shared/data/nl (text/ and binary/)
# with the built program, when that folder exists; silent otherwise. The
# result must be well-formed; its status and objective must match the known
# optimum that the folder's MANIFEST.md gives. A file may instead end in an
# error result that says why: a refused construct ("not supported", an
# operator the instance lacks), a solver that is not present in this build,
# or an adapter that needs an objective. A linear solver off the known optimum
# fails the step; a local nonlinear solver there is reported only, since it
# may stop at another local optimum, and so is its end short of a feasible
# point on a model of which nothing is known.
set -eu
cd "$(dirname "$0")/../.."

data=${KS_NL_DATA:-../shared/data/nl}
[ -d "$data" ] || exit 0

program=${KS_BUILD_DIR:-build}/src/app/KsSolverService
if [ ! -x "$program" ]; then
    echo "nl-models: $program is not built" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "name<TAB>expected" per model: a number, (infeasible), (unbounded) or -.
# Rows may list several files with as many optima, separated by commas.
awk -F'|' '
    $2 ~ /\.nl/ {
        n = split($2, files, ",")
        m = split($5, optima, ",")
        for (i = 1; i <= n; i++) {
            f = files[i]; gsub(/[ \t]/, "", f)
            o = (m == n) ? optima[i] : optima[1]; gsub(/[ \t]/, "", o)
            if (o !~ /^[-+0-9.eE]+$/ && o != "(infeasible)" && o != "(unbounded)") o = "-"
            print f "\t" o
        }
    }' "$data/MANIFEST.md" > "$work/expected"

failures=0
for file in "$data"/text/*.nl "$data"/binary/*.nl; do
    [ -e "$file" ] || continue
    name=$(basename "$file")
    label="${file#"$data"/}"
    expected=$(awk -F'\t' -v f="$name" '$1 == f { print $2 }' "$work/expected")
    [ -n "$expected" ] || expected=-
    result="$work/result.ksrl"
    rm -f "$result"
    "$program" -nl "$file" -ksrl "$result" > "$work/trace" 2>&1 || true
    if [ ! -s "$result" ] || ! xmllint --noout "$result" 2>/dev/null; then
        echo "nl-models: $label: no well-formed result" >&2
        tail -5 "$work/trace" >&2
        failures=$((failures + 1))
        continue
    fi
    flat=$(tr '\n' ' ' < "$result")
    general=$(printf '%s' "$flat" | sed -n 's/.*<generalStatus type="\([^"]*\)".*/\1/p')
    if [ "$general" = error ]; then
        message=$(printf '%s' "$flat" | sed -n 's/.*<message>\(.*\)<\/message>.*/\1/p' | sed 's/^ *//')
        case "$message" in
            *"not supported"* | *"unsupported operator"* | *"is not present"* | *"needs an objective function"*)
                echo "nl-models: $label: not solved here: $message" ;;
            *)
                echo "nl-models: $label: error result: $message" >&2
                failures=$((failures + 1)) ;;
        esac
        continue
    fi
    status=$(printf '%s' "$flat" | sed -n 's/.*<status type="\([^"]*\)".*/\1/p')
    objective=$(printf '%s' "$flat" | sed -n 's/.*<obj idx="-1">\([^<]*\)<\/obj>.*/\1/p')
    solver=$(printf '%s' "$flat" | sed -n 's/.*<solverInvoked>\([^<]*\)<\/solverInvoked>.*/\1/p')
    verdict=$(awk -v e="$expected" -v s="$status" -v o="$objective" 'BEGIN {
        if (e == "(infeasible)") { print (s == "infeasible" ? "ok" : "status"); exit }
        if (e == "(unbounded)") { print (s == "unbounded" ? "ok" : "status"); exit }
        if (s != "optimal" && s != "locallyOptimal") { print "status"; exit }
        if (e == "-") { print "ok"; exit }
        if (o == "") { print "objective"; exit }
        d = o - e; if (d < 0) d = -d
        a = e < 0 ? -e : e; if (a < 1) a = 1
        print (d <= 1e-4 * a ? "ok" : "objective")
    }')
    case "$verdict" in
        ok)
            echo "nl-models: $label: $status${objective:+ $objective} ($solver)" ;;
        objective)
            case "$solver" in
                *clp* | *cbc* | *symphony*)
                    echo "nl-models: $label: objective $objective where $expected is known ($solver)" >&2
                    failures=$((failures + 1)) ;;
                *)
                    echo "nl-models: $label: $status $objective, another local optimum than the known $expected ($solver)" ;;
            esac ;;
        *)
            case "$expected:$solver" in
                -:*Ipopt* | -:*Bonmin*)
                    # Nothing is known of the model, and a local solver may
                    # stop short of a feasible point from where it starts.
                    echo "nl-models: $label: $status, a local solver's end where nothing is known ($solver)" ;;
                *)
                    echo "nl-models: $label: status $status where ${expected} is known ($solver)" >&2
                    failures=$((failures + 1)) ;;
            esac ;;
    esac
done

if [ "$failures" -gt 0 ]; then
    echo "nl-models: $failures models did not give the expected result" >&2
    exit 1
fi
