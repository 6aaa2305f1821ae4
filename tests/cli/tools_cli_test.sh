#!/usr/bin/env bash
# Runs the developer tools (find_minimum_margins; the trace_* cases,
# find_minimum_trace; the predict_* cases, find_minimum_predict) as a
# developer would and checks what comes out.
#
#   tools_cli_test.sh CASE COMMAND...
set -u

case_name=$1
context= # what fail names besides its reason
shift

work=$(mktemp -d) || { echo "tools_cli_test: cannot make a scratch folder (TMPDIR=${TMPDIR:-unset})" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

fail() {
    echo "FAIL ($case_name): $*${context:+ ($context)}" >&2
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
    # The arguments, as a command that runs many says which one failed.
    [[ $status -eq 2 ]] || fail "exit status $status, expected 2, from: ${*:2}"
    [[ ! -s $work/out ]] || fail "standard output is not empty"
    [[ $(wc -l <"$work/err") -eq 1 ]] || fail "standard error is not one line"
    grep -q -- "$pattern" "$work/err" || fail "standard error does not say '$pattern'"
}

# The tools write text, which on Windows ends its lines with \r\n.
text_lines() { sed -i 's/\r$//' "$work/out"; }

# Asked for help: the usage on standard output, status 0, nothing on standard error.
helped() { # args...
    "$@" >"$work/out" 2>"$work/err" || fail "exit status $?"
    [[ ! -s $work/err ]] || fail "standard error is not empty"
    grep -q '^usage: ' "$work/out" || fail "no usage line on standard output"
}

case $case_name in
    json)
        "$@" --json >"$work/out" 2>"$work/err" || fail "exit status $?"
        [[ ! -s $work/err ]] || fail "standard error is not empty"
        [[ $(wc -l <"$work/out") -eq 1 ]] || fail "not one line of JSON"
        # The top-level keys, in order, and nothing else.
        keys=$(sed -e 's/{[^{}]*}/{}/g' -e 's/"\([a-z_]*\)":/\n\1:/g' "$work/out" | sed -n 's/^\([a-z_]*\):.*/\1/p' | tr '\n' ' ')
        want='long_double_precision comparisons ties out_of_range min_relative_margin min_margin_at least_precision_observed least_precision_certified uncertified_because magnitudes boundary_ulps program_line lines lines_not_certain_because lines_not_certain same_line_in_every_format verdict '
        [[ $keys == "$want" ]] || fail "keys are '$keys'"
        grep -q '"comparisons": 8355, "ties": 0, "out_of_range": 0,' "$work/out" || fail "wrong counts for the built-in start"
        grep -q '"least_precision_certified": 25, "uncertified_because": null,' "$work/out" || fail "wrong certificate"
        # From the built-in start every format prints the program's line.
        line='" The minimum is ( x , y , z ) =  ( -0.00023178 , -0.00022528 , -0.00015019 )\n\r"'
        for format in binary64 x87 double-double binary128; do
            grep -qF "\"$format\": $line" "$work/out" || fail "no $format line, or not the program's"
        done
        grep -qF "\"program_line\": $line" "$work/out" || fail "the program's own line is not its line"
        grep -q '"lines_not_certain": 0, "same_line_in_every_format": true,' "$work/out" || fail "not every line certain and the same"
        ;;
    start_point)
        "$@" 0 0 0 >"$work/out" 2>"$work/err" || fail "exit status $?"
        grep -q '^ties  *3000 ' "$work/out" || fail "the origin's 3000 tied probes are not reported"
        grep -q '^least precision certified  none: 3000 comparisons are ties' "$work/out" ||
            fail "a run with ties is certified"
        ;;
    # Taken as the start, and then refused for its distance alone, which
    # costs a moment where an analysis would cost minutes under an emulator.
    # The least subnormal as %.17g writes it, or as picolibc's does: the
    # shortest digits that read back as the same double.
    subnormal_start) refused "the run from (\(4.9406564584124654e-324\|5e-324\), 10000, 0), at distance 10000" "$@" 5e-324 1e4 0 ;;
    help)           helped "$@" -h && helped "$@" --help ;;
    double_dash)    refused "not a number: '--json'" "$@" -- --json 0 0 ;;
    bad_count)      refused 'expected three numbers' "$@" 1 2 ;;
    not_a_number)   refused "not a number: '1,5'" "$@" 1,5 2 3 ;;
    # A word with a line feed and an escape sequence is shown escaped: the
    # refusal stays one line, and nothing reaches the terminal but it.
    # (Where the runner passes only words without spaces, picolibc's
    # semihosting, a control character that is not one.)
    control_characters)
        if [[ -n ${PLAIN_ARGUMENTS_ONLY:-} ]]; then
            refused "not a number: '1\\\\x012\\\\x1b\\[2J'" "$@" $'1\x012\e[2J' 0 0
        else
            refused "not a number: '1\\\\n2\\\\x1b\\[2J'" "$@" $'1\n2\e[2J' 0 0
        fi
        ! grep -q $'\e' "$work/err" || fail "an escape character reached standard error"
        ;;
    not_finite)
        refused "not a finite number: 'inf'" "$@" 0 inf 0
        # Negative ones are numbers too, not options.
        for word in -inf -nan -infinity; do
            refused "not a finite number: '$word'" "$@" 0 "$word" 0
        done
        ;;
    overflow)       refused "'1e400' overflows: the largest double is" "$@" 1e400 0 0 ;;
    underflow)      refused "'-1e-400' underflows to zero: the least positive double is" "$@" 0 -1e-400 0 ;;
    unknown_option) refused "unknown option '--fast'" "$@" --fast ;;
    far_start)      refused "at distance 10000 from the minimum, takes more than 1000000 steps" "$@" 1e4 0 0 ;;
    # Coordinates from 2^-90 to 2^-250 beside ones near 1, whose squares lie
    # too far apart for one alignment of their sums (they once aborted the
    # tools): analysed, with every format's line or the reason it has none.
    tiny_coordinates)
        for start in "0x1.f44e97e2ca84cp-122 0x1.70f1d4d8aec00p-5 0x1.9cf762b72b5dep-1" "0.3 -0x1.8p-250 0.2" \
            "-0x1.1p-90 0.7 0x1.3p-180"; do
            # shellcheck disable=SC2086 # the start is three words
            "$@" -- $start >"$work/out" 2>"$work/err" || fail "exit status $? from $start"
            grep -q '^verdict: ' "$work/out" || fail "no verdict from $start"
            [[ $(grep -c '^  \(binary64\|x87\|double-double\|binary128\) ' "$work/out") -eq 4 ]] ||
                fail "not a line for every format from $start"
        done
        ;;
    # The trace program's command line.
    trace_help)     helped "$@" -h && helped "$@" --help ;;
    trace_dash)
        "$@" -- >"$work/out" 2>"$work/err" || fail "exit status $?"
        text_lines
        [[ $(head -n 1 "$work/out") == sweep,coordinate,steps,x,y,z ]] || fail "no CSV after --"
        ;;
    trace_argument) refused "not a number: 'x'" "$@" x 0 0 ;;
    trace_start)
        "$@" 0 0 0 >"$work/out" 2>"$work/err" || fail "exit status $?"
        text_lines
        [[ $(sed -n 2p "$work/out") == 0,start,0,0,0,0 ]] || fail "the start row is not the origin's"
        [[ $(wc -l <"$work/out") -eq 3002 ]] || fail "not one row per line search"
        ;;
    trace_far_start) refused "at distance 10000 from the minimum, takes more than 1000000 steps" "$@" 1e4 0 0 ;;
    # The predictions table's generator: every line of its starts is read
    # before anything is written, and a bad one refused as the tools refuse.
    predict_refuses)
        while IFS='|' read -r line pattern; do
            printf '0 0 0\n%s\n' "$line" >"$work/starts"
            context="line 2 of the starts: $line"
            refused "'$work/starts', line 2: $pattern" "$@" "$work/starts"
        done <<'CASES'
0 0 0 limit=abc|not a step limit from 1 to 1000000: 'abc'
0 0 0 limit=-5|not a step limit from 1 to 1000000: '-5'
0 0 0 limit=0|not a step limit from 1 to 1000000: '0'
0 0 0 limit=1000001|not a step limit from 1 to 1000000: '1000001'
0 0 0 limit=|not a step limit from 1 to 1000000: ''
inf nan 0|not a finite number: 'inf'
1e400 0 0|'1e400' overflows
0 1e-400 0|'1e-400' underflows to zero
0 0|expected X Y Z
0 0 0 sometimes|unknown word 'sometimes'
CASES
        context=
        refused "cannot read '$work'" "$@" "$work"
        refused "cannot read '$work/missing'" "$@" "$work/missing"
        ;;
    # Into OUTPUT whole, or not at all.
    predict_output)
        printf '0 0 0  # the minimum\n' >"$work/starts"
        "$@" "$work/starts" "$work/table" >"$work/out" 2>"$work/err" || fail "exit status $?"
        [[ ! -s $work/out && ! -s $work/err ]] || fail "wrote beside its output"
        grep -q '^// the minimum$' "$work/table" && grep -q '^{0x0p+0, 0x0p+0, 0x0p+0, 1000000ULL, false, {$' "$work/table" ||
            fail "the table is not the origin's row"
        cp "$work/table" "$work/before"
        printf '0 0 0\n0 0 x\n' >"$work/starts"
        refused "line 2: not a number: 'x'" "$@" "$work/starts" "$work/table"
        cmp -s "$work/table" "$work/before" || fail "a refused input changed the table"
        [[ ! -e $work/table.partial ]] || fail "a partial table was left behind"
        # Over the table already there, replaced whole (Windows' rename
        # refuses a name that exists), from a start with a tiny coordinate.
        printf '0x1.f44e97e2ca84cp-122 0x1.70f1d4d8aec00p-5 0x1.9cf762b72b5dep-1\n' >"$work/starts"
        "$@" "$work/starts" "$work/table" >"$work/out" 2>"$work/err" || fail "exit status $? from a tiny coordinate"
        grep -q '^{0x1.f44e97e2ca84cp-122, 0x1.70f1d4d8aecp-5, 0x1.9cf762b72b5dep-1, 1000000ULL, false, {$' \
            "$work/table" || fail "no row for a tiny coordinate"
        ;;
    *) echo "unknown case: $case_name" >&2; exit 2 ;;
esac
echo "ok ($case_name)"
