#!/usr/bin/env bash
# Runs the one-file toolchain check as a porter would and checks its verdict.
#
#   check_test.sh CASE [--preload LIBRARY] COMMAND...
#
# CASE: agrees (status 0, the summary alone, "0 disagree"); disagrees
# (status 1, a line naming each start that disagrees and the fields that
# differ, then the summary); disagrees_at START FIELD (so, and the start
# START's line names FIELD first); disagrees_many N (so, on N starts or
# more: a fault the table is meant to catch more than once);
# cannot_tell PATTERN (status 2, one line on standard error saying
# PATTERN, nothing on standard output); not_success (any status but 0).
# --preload runs COMMAND with LIBRARY preloaded by the dynamic loader
# (preloaded.sh says how).
set -u
case_name=$1
shift
pattern=
if [[ $case_name == cannot_tell ]]; then
    pattern=$1
    shift
elif [[ $case_name == disagrees_many ]]; then
    least=$1
    shift
elif [[ $case_name == disagrees_at ]]; then
    at_start=$1
    at_field=$2
    shift 2
fi

work=$(mktemp -d) || { echo "check_test: no scratch folder (TMPDIR=${TMPDIR:-})" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
preload=()
if [[ ${1:-} == --preload ]]; then
    preload=(bash "$(dirname "$0")/preloaded.sh" "$2")
    shift 2
fi
export LC_ALL=C

fail() {
    echo "FAIL ($case_name): $*" >&2
    echo "--- stdout:" >&2; head -c 4000 "$work/out" >&2
    echo "--- stderr:" >&2; cat "$work/err" >&2
    exit 1
}

"${preload[@]}" "$@" >"$work/out" 2>"$work/err"
status=$?
# The check writes text, which on Windows ends its lines with \r\n.
sed -i 's/\r$//' "$work/out" "$work/err"
summary='^find_minimum_check: [a-z0-9-]* long double ([0-9]*-bit significand[^)]*): [0-9]* of [0-9]* starts predicted, [0-9]* disagree$'

case $case_name in
    agrees)
        [[ $status -eq 0 ]] || fail "exit status $status, expected 0"
        [[ $(wc -l <"$work/out") -eq 1 ]] && grep -q "$summary" "$work/out" || fail "not the summary alone"
        grep -q ', 0 disagree$' "$work/out" || fail "the summary does not say 0 disagree"
        [[ ! -s $work/err ]] || fail "standard error is not empty"
        ;;
    disagrees | disagrees_at | disagrees_many)
        [[ $status -eq 1 ]] || fail "exit status $status, expected 1"
        grep -q '^start (-\{0,1\}0x[0-9a-fp.+-]*, [^)]*): [a-z]*: predicted .*, got ' "$work/out" || fail "no start named with a field that differs"
        if [[ $case_name == disagrees_at ]]; then
            grep -qF "start $at_start: $at_field: predicted " "$work/out" || fail "no line for $at_start leading with $at_field"
        fi
        tail -n 1 "$work/out" | grep -q "$summary" || fail "the last line is not the summary"
        tail -n 1 "$work/out" | grep -qv ', 0 disagree$' || fail "the summary says 0 disagree"
        if [[ $case_name == disagrees_many ]]; then
            found=$(grep -c '^start ' "$work/out")
            ((found >= least)) || fail "$found starts disagree, fewer than $least"
        fi
        ;;
    cannot_tell)
        [[ $status -eq 2 ]] || fail "exit status $status, expected 2"
        [[ ! -s $work/out ]] || fail "standard output is not empty"
        [[ $(wc -l <"$work/err") -eq 1 ]] || fail "standard error is not one line"
        grep -q -- "$pattern" "$work/err" || fail "standard error does not say '$pattern'"
        ;;
    not_success)
        [[ $status -ne 0 ]] || fail "exit status 0"
        ;;
    *) echo "unknown case: $case_name" >&2; exit 2 ;;
esac
echo "ok ($case_name)"
