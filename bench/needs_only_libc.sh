#!/usr/bin/env bash
# Fails if a program needs a shared library beyond the C library's own.
# Nothing in the program uses the C++ library, and loading it would cost
# more instructions at start-up than the whole search, in the floor as well
# as in the program, so that the comparison of the two would not show it.
set -euo pipefail
if (($# == 0)); then
    echo "usage: bench/needs_only_libc.sh PROGRAM..." >&2
    exit 2
fi
command -v readelf >/dev/null || { echo "needs_only_libc.sh: readelf not found: install the Debian package binutils" >&2; exit 2; }
status=0
for program; do
    # A program linked statically loads no shared library: there is nothing
    # to check, which is not a pass (status 77, as CTest's skip).
    if ! readelf -d "$program" | grep -q '(NEEDED)'; then
        echo "needs_only_libc.sh: $program is linked statically: it loads no shared library, and this check does not apply" >&2
        exit 77
    fi
    needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
    extra=$(grep -v -E '^(libc|libm)\.so\.[0-9]+$' <<<"$needed" || true)
    if [[ -n $extra ]]; then
        echo "needs_only_libc.sh: $program needs $(tr '\n' ' ' <<<"$extra")beyond the C library" >&2
        status=1
    fi
done
exit "$status"
