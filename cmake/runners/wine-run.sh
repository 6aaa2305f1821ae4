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
wineserver=$(dirname "$wine64")/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver) || {
    echo "wineserver not found: install the Debian package wine64" >&2
    exit 127
}
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' DISPLAY=
# Tests start in parallel: the first one makes the prefix while the rest
# wait. A wine server that exits as its last client leaves can meet a new
# client on its way out, which then fails ("wine client error: recvmsg:
# Connection reset by peer") in place of the program; so the server of a
# test run is started persistent, to exit 30 s after its last client, and
# every test starts it if it is not there (a second one refuses to start).
# The server goes on in the background: -o keeps the lock's descriptor from
# it, or the lock would be held until the server exits, and every test wait
# 30 s for the one before.
mkdir -p "$prefix"
flock -o "$prefix/.lock" sh -c '
    if [ ! -f "$WINEPREFIX/system.reg" ]; then "$1" wineboot --init && "$2" -w; fi
    "$2" -p30 || true' sh "$wine64" "$wineserver" </dev/null >/dev/null 2>&1
# A standard stream the test closed must stay closed to the program. wine
# opens descriptors of its own at the lowest free numbers, and with two of
# the three closed it took them there: the program wrote its line into
# wine's server socket and exited 0. So each closed one is held open the
# wrong way round (standard input for writing, the others for reading),
# which no one else can take and on which the program's every use fails
# with EBADF, as it does on a closed descriptor. Each is tried on a spare
# descriptor; dash takes <&0 on descriptor 0 itself as doing nothing, and
# the test of descriptor 2 leaves its complaint to go where 2 goes, which is
# nowhere when it is closed.
(: 9<&0) 2>/dev/null || exec 0>/dev/null
(: 9>&1) 2>/dev/null || exec 1</dev/null
(: 9>&2) || exec 2</dev/null
exec "$wine64" "$@"
