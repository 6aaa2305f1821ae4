#!/usr/bin/env bash
# Runs the program as a user would and checks what comes out, byte for byte.
#
#   cli_test.sh CASE EXPECTED_OUTPUT COMMAND...
#
# COMMAND is the program, optionally behind a runner such as valgrind.
# FULL_DEVICE_REASON and CLOSED_STREAM_REASON, if set, are the reasons the
# C library gives for a write to a full device and to a closed stream;
# PLAIN_ARGUMENTS_ONLY, that the runner passes only arguments without
# spaces, quotes or emptiness.
set -u

case_name=$1
expected=$2
shift 2

work=$(mktemp -d) || { echo "cli_test: cannot make a scratch folder (TMPDIR=${TMPDIR:-unset})" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

fail() {
    echo "FAIL ($case_name): $*" >&2
    echo "--- stdout:" >&2; od -c "$work/out" 2>/dev/null | head -20 >&2
    echo "--- stderr:" >&2; cat "$work/err" >&2
    exit 1
}

: >"$work/out"
case $case_name in
    plain)           "$@" >"$work/out" 2>"$work/err" ;;
    # Where the runner can pass only plain words (picolibc's semihosting,
    # which says so), plain words.
    extra_arguments)
        if [[ -n ${PLAIN_ARGUMENTS_ONLY:-} ]]; then
            "$@" --help -v 1 x,y >"$work/out" 2>"$work/err"
        else
            "$@" --help -v 1 '' 'a b' >"$work/out" 2>"$work/err"
        fi
        ;;
    stdin_closed)    "$@" <&- >"$work/out" 2>"$work/err" ;;
    stdin_input)     "$@" <<<'1 2 3' >"$work/out" 2>"$work/err" ;;
    # A small thread's or task's stack: the search keeps a few dozen bytes
    # of state, not a trace of its run.
    small_stack)     prlimit --stack=24576 "$@" >"$work/out" 2>"$work/err" ;;
    stdout_full)     "$@" >/dev/full 2>"$work/err" ;;
    printf_without_float) "$@" >"$work/out" 2>"$work/err" ;;
    # Under x87 precision control at 24 bits (the command preloads it).
    arithmetic_too_narrow | printf_misrounds_at_53 | printf_wrong_digit) "$@" >"$work/out" 2>"$work/err" ;;
    # In a rounding direction other than to nearest that the program cannot
    # set (its fesetround fails, and the command preloads the direction).
    rounding_fixed) "$@" >"$work/out" 2>"$work/err" ;;
    stdout_closed)   "$@" >&- 2>"$work/err" ;;
    stdout_broken_pipe)
        # A pipe whose reader is gone before the program writes: opened at
        # both ends through a FIFO, then the reading end closed.
        mkfifo "$work/fifo"
        exec 4<>"$work/fifo" 5>"$work/fifo"
        exec 4<&-
        "$@" >&5 5>&- 2>"$work/err" ;;
    *) echo "unknown case: $case_name" >&2; exit 2 ;;
esac
status=$?

case $case_name in
    stdout_full|stdout_closed)
        [[ $status -eq 1 ]] || fail "exit status $status, expected 1"
        # The C library's words for ENOSPC and EBADF, or "unknown error"
        # where it sets no errno: the build says which where they are not
        # glibc's.
        if [[ $case_name == stdout_full ]]; then
            reason=${FULL_DEVICE_REASON:-No space left on device}
        else
            reason=${CLOSED_STREAM_REASON:-Bad file descriptor}
        fi
        printf 'find_minimum: write error: %s\n' "$reason" >"$work/want_err"
        cmp -s "$work/err" "$work/want_err" || fail "standard error is not the one diagnostic line"
        ;;
    printf_without_float)
        [[ $status -eq 1 ]] || fail "exit status $status, expected 1"
        [[ ! -s $work/out ]] || fail "standard output is not empty"
        printf '%s\n' "find_minimum: the C library's printf cannot format floating-point numbers, so the line was not written (with newlib-nano, link with -u _printf_float)" >"$work/want_err"
        cmp -s "$work/err" "$work/want_err" || fail "standard error is not the one diagnostic line"
        ;;
    arithmetic_too_narrow | printf_misrounds_at_53 | printf_wrong_digit | rounding_fixed)
        [[ $status -eq 1 ]] || fail "exit status $status, expected 1"
        [[ ! -s $work/out ]] || fail "standard output is not empty"
        if [[ $case_name == arithmetic_too_narrow ]]; then
            why="long double arithmetic rounds to 24 bits here (x87 precision control?), fewer than the 53 the search needs, so the line was not written"
        elif [[ $case_name == printf_wrong_digit ]]; then
            why="the C library's printf wrote a number of the line that is not its coordinate, so the line was not written"
        elif [[ $case_name == printf_misrounds_at_53 ]]; then
            why="the C library's printf wrote a number of the line that is not its coordinate, where long double arithmetic rounds to 53 bits (x87 precision control?), so the line was not written"
        else
            why="the floating-point arithmetic rounds upward here and cannot be set to round to nearest, so the line was not written"
        fi
        printf 'find_minimum: %s\n' "$why" >"$work/want_err"
        cmp -s "$work/err" "$work/want_err" || fail "standard error is not the one diagnostic line"
        ;;
    stdout_broken_pipe)
        # Killed by SIGPIPE, as filters are (128 + 13); where the signal is
        # ignored or does not exist (Windows, WASI) the write fails instead,
        # with the system's reason: EPIPE's "Broken pipe" on POSIX systems.
        if [[ $status -eq 141 ]]; then
            # A memory checker's summary of the killed process is its own.
            grep -qv '^==[0-9]*==' "$work/err" && fail "killed by SIGPIPE, but standard error is not empty"
        else
            [[ $status -eq 1 ]] || fail "exit status $status, expected 141 (SIGPIPE) or 1"
            [[ $(wc -l <"$work/err") -eq 1 ]] && grep -q '^find_minimum: write error: .' "$work/err" ||
                fail "standard error is not the one diagnostic line"
        fi
        ;;
    *)
        [[ $status -eq 0 ]] || fail "exit status $status, expected 0"
        cmp -s "$work/out" "$expected" || fail "standard output differs from $expected"
        [[ ! -s $work/err ]] || fail "standard error is not empty"
        ;;
esac
echo "ok ($case_name)"
