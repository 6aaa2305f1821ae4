#!/usr/bin/env bash
# Runs find_minimum_margins as a developer would and checks what comes out.
#
#   margins_cli_test.sh CASE COMMAND...
set -u

case_name=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

fail() {
    echo "FAIL ($case_name): $*" >&2
    echo "--- stdout:" >&2; cat "$work/out" >&2
    echo "--- stderr:" >&2; cat "$work/err" >&2
    exit 1
}

# Bad input: exit 2, one line on standard error naming the problem, nothing
# on standard output.
refused() { # pattern args...
    local pattern=$1
    shift
    "$@" >"$work/out" 2>"$work/err"
    local status=$?
    [[ $status -eq 2 ]] || fail "exit status $status, expected 2"
    [[ ! -s $work/out ]] || fail "standard output is not empty"
    [[ $(wc -l <"$work/err") -eq 1 ]] || fail "standard error is not one line"
    grep -q -- "$pattern" "$work/err" || fail "standard error does not say '$pattern'"
}

case $case_name in
    json)
        "$@" --json >"$work/out" 2>"$work/err" || fail "exit status $?"
        [[ ! -s $work/err ]] || fail "standard error is not empty"
        [[ $(wc -l <"$work/out") -eq 1 ]] || fail "not one line of JSON"
        # The top-level keys, in order, and nothing else.
        keys=$(sed -e 's/{[^{}]*}/{}/g' -e 's/"\([a-z_]*\)":/\n\1:/g' "$work/out" | sed -n 's/^\([a-z_]*\):.*/\1/p' | tr '\n' ' ')
        want='comparisons ties min_relative_margin min_margin_at least_precision_observed least_precision_certified boundary_ulps '
        [[ $keys == "$want" ]] || fail "keys are '$keys'"
        grep -q '"comparisons": 8355, "ties": 0,' "$work/out" || fail "wrong counts for the built-in start"
        ;;
    start_point)
        "$@" 0 0 0 >"$work/out" 2>"$work/err" || fail "exit status $?"
        grep -q '^ties  *3000 ' "$work/out" || fail "the origin's 3000 tied probes are not reported"
        ;;
    bad_count)      refused 'expected three numbers' "$@" 1 2 ;;
    not_a_number)   refused "not a finite number: '1,5'" "$@" 1,5 2 3 ;;
    not_finite)     refused "not a finite number: 'inf'" "$@" 0 inf 0 ;;
    unknown_option) refused "unknown option '--fast'" "$@" --fast ;;
    *) echo "unknown case: $case_name" >&2; exit 2 ;;
esac
echo "ok ($case_name)"
