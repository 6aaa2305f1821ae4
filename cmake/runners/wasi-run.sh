#!/bin/sh
# Runs a WASI command module as a native program would run: the same
# arguments, standard streams and exit status; under Node.js, or in a real
# browser (browser-run.mjs).
#
#   wasi-run.sh MODULE.wasm ARGS...
#   wasi-run.sh --browser chromium|firefox|webkit STATE_DIR MODULE.wasm ARGS...
#
# Node.js reopens any standard stream its parent closed on /dev/null before
# any script runs, so a module whose standard output was closed (>&-) would
# write into /dev/null and exit 0: a lost line reported as success. Which
# streams are closed is seen here, before Node.js starts, and passed on.
# Each is tried by duplicating it onto a spare descriptor: dash takes <&0 on
# descriptor 0 itself as doing nothing, and a 2>/dev/null on the test of
# descriptor 2 would replace the very descriptor it tests, so that one's
# complaint is left to go where descriptor 2 goes, which is nowhere when it
# is closed.
closed=
(: 9<&0) 2>/dev/null || closed="${closed}0,"
(: 9>&1) 2>/dev/null || closed="${closed}1,"
(: 9>&2) || closed="${closed}2,"
node=$(command -v node) || {
    echo "node not found: install the Debian package nodejs" >&2
    exit 127
}
if [ "${1:-}" = --browser ]; then
    shift
    exec "$node" --no-warnings "$(dirname "$0")/browser-run.mjs" "--closed=$closed" "$@"
fi
exec "$node" --no-warnings "$(dirname "$0")/wasi-run.mjs" "--closed=$closed" "$@"
