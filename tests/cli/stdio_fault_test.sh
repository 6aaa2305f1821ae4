#!/usr/bin/env bash
# Runs a program built with one of tests/fixtures/stdio_faults.cpp's faults
# in its C library's fflush or fclose, and checks that it fails as it must:
# status 1 and the one line "NAME: write error: REASON" on standard error.
#
#   stdio_fault_test.sh FAULT NAME COMMAND...
#
# FAULT: close_fails (standard output a file; REASON the C library's words
# for EIO, CLOSE_ERROR_REASON if set), flush_unreported or close_unreported
# (standard output a full device; REASON its words for ENOSPC,
# FULL_DEVICE_REASON if set).
set -u
fault=$1
name=$2
shift 2
work=$(mktemp -d) || { echo "stdio_fault_test: no scratch folder (TMPDIR=${TMPDIR:-})" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

case $fault in
    close_fails)
        "$@" >"$work/out" 2>"$work/err"
        status=$?
        reason=${CLOSE_ERROR_REASON:-Input/output error}
        ;;
    flush_unreported | close_unreported)
        "$@" >/dev/full 2>"$work/err"
        status=$?
        reason=${FULL_DEVICE_REASON:-No space left on device}
        ;;
    *) echo "stdio_fault_test: unknown fault '$fault'" >&2; exit 2 ;;
esac
# Text that on Windows ends its lines with \r\n.
sed -i 's/\r$//' "$work/err"
printf '%s: write error: %s\n' "$name" "$reason" >"$work/want"
if [[ $status -ne 1 ]] || ! cmp -s "$work/err" "$work/want"; then
    echo "FAIL ($fault): exit status $status (wanted 1), standard error:" >&2
    cat "$work/err" >&2
    echo "--- wanted:" >&2
    cat "$work/want" >&2
    exit 1
fi
echo "ok ($fault): $name says the write error and exits 1"
