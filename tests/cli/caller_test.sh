#!/usr/bin/env bash
# Runs tests/fixtures/caller_program.cpp's program and checks its bytes: the caller's
# own lines end as the system ends text lines (crlf on Windows, lf
# elsewhere), the report line as EXPECTED_LINE has it.
#
#   caller_test.sh crlf|lf EXPECTED_LINE COMMAND...
set -euo pipefail
case $1 in
    crlf) eol='\r\n' ;;
    lf) eol='\n' ;;
    *) echo "caller_test: line ending crlf or lf, not '$1'" >&2; exit 2 ;;
esac
line=$2
shift 2
work=$(mktemp -d) || { echo "caller_test: cannot make a scratch folder (TMPDIR=${TMPDIR:-unset})" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
{
    printf "before$eol"
    cat "$line"
    printf "%s$eol" "-0.00023178 -0.00022528 -0.00015019 after 16710 evaluations" "after"
} >"$work/expected"
bash "$(dirname "$0")/cli_test.sh" plain "$work/expected" "$@"
