#!/usr/bin/env bash
# Each public header, compiled as a consumer would: it compiles cleanly as
# C++17, and a consumer that it cannot serve (C++14, -ffast-math) gets one
# error saying why, not a cascade from inside the header. So does the
# one-file check, CHECK, made of them.
#
#   header_test.sh CXX INCLUDE_DIR CHECK
set -uo pipefail
cxx=$1
include=$2
check=$3
work=$(mktemp -d) || { echo "header_test: cannot make a scratch folder (TMPDIR=${TMPDIR:-unset})" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

compile() { # header flags...
    local header=$1
    shift
    if [[ $header == "$check" ]]; then
        cp "$check" "$work/consumer.cpp"
    else
        printf '#include <find_minimum/%s>\n' "$header" >"$work/consumer.cpp"
    fi
    "$cxx" "$@" -fsyntax-only -I"$include" "$work/consumer.cpp" >"$work/out" 2>&1
}

refused() { # header reason flags...
    local header=$1 reason=$2
    shift 2
    if compile "$header" "$@"; then
        fail "$header with $*: compiled"
        return
    fi
    local errors
    errors=$(grep -c ': error:' "$work/out")
    if [[ $errors -ne 1 ]] || ! grep ': error:' "$work/out" | grep -qF "$reason"; then
        fail "$header with $*: not the one error saying \"$reason\":"
        cat "$work/out" >&2
    fi
}

for header in $(cd "$include/find_minimum" && ls ./*.hpp | sed 's#^\./##') "$check"; do
    compile "$header" -std=c++17 -Wall -Wextra -Werror || { fail "$header does not compile as C++17:"; cat "$work/out" >&2; }
    refused "$header" "needs C++17" -std=c++14
    refused "$header" "needs C++17" -std=c++11
    refused "$header" "rest on IEEE arithmetic" -std=c++17 -ffast-math
done
((failures == 0)) && echo "ok: every header and the check compile as C++17 and refuse C++14, C++11 and -ffast-math in one line"
