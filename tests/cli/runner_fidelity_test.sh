#!/usr/bin/env bash
# A runner (wine, semihosting, Node.js, a browser) gives the program the
# descriptors and the arguments it was given: over every way of closing its
# standard streams, a full standard output, and odd arguments, the program
# does under the runner what it does natively.
#
#   runner_fidelity_test.sh PROGRAM_COMMAND... -- CHECK_COMMAND...
#
# PROGRAM_COMMAND runs the program (behind its runner); CHECK_COMMAND the
# one-file check, which names the argument it refuses. What the program
# does natively: with standard output open, its line and status 0; closed
# or full, status 1; and a diagnostic on standard error wherever that is
# open. The check refuses an argument with status 2, quoting it whole.
# PLAIN_ARGUMENTS_ONLY, where set, says the runner can pass only arguments
# with no space, quote or emptiness (picolibc's semihosting), and refuses
# the others with status 125, saying so: that is checked instead.
set -u
program=()
while (($#)) && [[ $1 != -- ]]; do
    program+=("$1")
    shift
done
shift
check=("$@")
work=$(mktemp -d) || { echo "runner_fidelity_test: no scratch folder (TMPDIR=${TMPDIR:-})" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Each way: a label, the native status, and the redirections of the three
# streams.
while IFS='|' read -r label want redirections; do
    out=$work/out
    : >"$out"
    eval "\"\${program[@]}\" $redirections" 2>"$work/err" >/dev/null
    status=$?
    [[ $status -eq $want ]] || fail "$label: exit status $status, natively $want"
done <<'WAYS'
stdin closed|0|<&- >"$out"
stdout closed|1|>&-
stderr closed|0|>"$out" 2>&-
stdin and stdout closed|1|<&- >&-
stdin and stderr closed|0|<&- >"$out" 2>&-
stdout and stderr closed|1|>&- 2>&-
all three closed|1|<&- >&- 2>&-
stdout full|1|>/dev/full
stdout full, stderr closed|1|>/dev/full 2>&-
WAYS

# The check quotes the argument it refuses: it must see each one whole.
argument_cases=('a b' ' 1' '' "it's" '"quoted"' 'x,y')
if [[ -n ${PLAIN_ARGUMENTS_ONLY:-} ]]; then
    for argument in "${argument_cases[@]:0:5}"; do
        "${check[@]}" "$argument" >/dev/null 2>"$work/err"
        status=$?
        [[ $status -eq 125 ]] && grep -q 'cannot pass' "$work/err" ||
            fail "argument '$argument': status $status, not refused by the runner"
    done
    argument_cases=(plain x,y)
fi
for argument in "${argument_cases[@]}"; do
    "${check[@]}" "$argument" >/dev/null 2>"$work/err"
    status=$?
    sed -i 's/\r$//' "$work/err"
    quoted=$(printf '%s' "$argument" | sed "s/['\\\\]/\\\\&/g")
    want="find_minimum_check: takes no argument '$quoted' (try --help)"
    [[ $status -eq 2 && $(cat "$work/err") == "$want" ]] || fail "argument '$argument': status $status, said '$(cat "$work/err")'"
done
# Refused with standard output and standard error closed: status 2 still.
"${check[@]}" --bogus >&- 2>&-
status=$?
[[ $status -eq 2 ]] || fail "--bogus with standard output and standard error closed: status $status, natively 2"
((failures == 0)) && echo "ok: the runner gives the program its descriptors and arguments as they are"
((failures == 0))
