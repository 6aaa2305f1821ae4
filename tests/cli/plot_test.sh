#!/usr/bin/env bash
# docs/plot.sh given a program that is not the trace, or a path that is not
# there, says so, exits 2 and writes nothing into docs/. Runs a copy of the
# script in a scratch tree, so that a failure cannot touch the real docs/.
#
#   plot_test.sh PLOT_SCRIPT OTHER_PROGRAM
set -uo pipefail
work=$(mktemp -d) || { echo "plot_test: cannot make a scratch folder (TMPDIR=${TMPDIR:-unset})" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
mkdir "$work/docs"
cp "$1" "$work/docs/plot.sh"
failures=0

expect_refusal() { # what message-part program
    bash "$work/docs/plot.sh" "$3" >"$work/out" 2>"$work/err"
    local status=$?
    if [[ $status -ne 2 ]] || ! grep -qF "$2" "$work/err" || [[ -n $(ls -A "$work/docs" | grep -v '^plot.sh$') ]]; then
        echo "FAIL ($1): status $status, docs/ holds: $(ls "$work/docs" | tr '\n' ' '), standard error:" >&2
        cat "$work/err" >&2
        failures=$((failures + 1))
    fi
}

expect_refusal "another program" "is not the trace program" "$2"
expect_refusal "a missing path" "$work/missing not found" "$work/missing"
((failures == 0)) && echo "ok: plot.sh refuses another program and a missing path, touching nothing"
