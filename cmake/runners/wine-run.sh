#!/bin/sh
# Runs a Windows program under wine64, quietly and without a window or a
# dialog, in a wine prefix of its own (the first argument, inside the build
# tree), so that a test run never touches or depends on the user's ~/.wine.
#
#   wine-run.sh PREFIX PROGRAM.exe ARGS...
#   wine-run.sh PREFIX --session-start   a test run's own wine server, until
#   wine-run.sh PREFIX --session-end     the run ends it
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
# wait, under a lock. A new server's first program starts the session's own
# processes (services.exe, explorer.exe, the device drivers), which keep its
# standard descriptors until the server exits, so that CTest waited 33 to
# 48 s for that test's output to close: a new server has its session
# started by wineboot, on /dev/null, before any program runs in it. A
# server that exits meets the programs that start as it goes: they fail
# ("wine client error: recvmsg: Connection reset by peer"), or are killed
# with status 1 and nothing said. So a test run has a server of its own,
# started by CTest's fixture before every test (--session-start, which
# ends a server left from before, such as the test listing's) and ended
# after the last (--session-end); it would exit by itself only 10 minutes
# after its last program, which no test run leaves it. A program run
# outside a test run starts one that exits 30 s after its last program.
# wineserver -p exits 0 only where it started the server. The server goes
# on in the background: -o keeps the lock's descriptor from it, or the lock
# would be held until the server exits.
mkdir -p "$prefix"
make_prefix='if [ ! -f "$WINEPREFIX/system.reg" ]; then "$1" wineboot --init && "$2" -w || exit; fi'
end_server='if "$2" -k; then "$2" -w; fi'
case ${1:-} in
    --session-start) session="$make_prefix; $end_server"'; "$2" -p600 && "$1" wineboot' ;;
    --session-end) session="$end_server" ;;
    *) session="$make_prefix"'; if "$2" -p30; then "$1" wineboot; fi' ;;
esac
flock -o "$prefix/.lock" sh -c "$session" sh "$wine64" "$wineserver" </dev/null >/dev/null 2>&1 || {
    echo "wine-run.sh: wine could not start a server in $prefix" >&2
    exit 1
}
case ${1:-} in --session-start | --session-end) exit 0 ;; esac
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
