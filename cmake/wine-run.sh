#!/bin/sh
# Runs a Windows program under wine64, quietly and without a window or a
# dialog, in a wine prefix of its own (the first argument, inside the build
# tree), so that a test run never touches or depends on the user's ~/.wine.
#
#   wine-run.sh PREFIX PROGRAM.exe ARGS...
set -eu
prefix=$1
shift
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64=$(command -v wine64) || {
    echo "wine64 not found: install the Debian package wine64" >&2
    exit 127
}
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' DISPLAY=
# Tests start in parallel: the first one makes the prefix while the rest wait.
if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    flock "$prefix/.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || "$1" wineboot --init' sh "$wine64" \
        </dev/null >/dev/null 2>&1
fi
exec "$wine64" "$@"
