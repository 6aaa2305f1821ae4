#!/bin/sh
# Runs a WASI command module under Node.js as a native program would run:
# the same arguments, standard streams and exit status.
#
#   wasi-run.sh MODULE.wasm ARGS...
#
# Node.js reopens any standard stream its parent closed on /dev/null before
# any script runs, so a module whose standard output was closed (>&-) would
# write into /dev/null and exit 0: a lost line reported as success. Which
# streams are closed is seen here, before Node.js starts, and passed on.
closed=
for fd in 0 1 2; do
    if ! { true <&"$fd"; } 2>/dev/null; then
        closed="$closed$fd,"
    fi
done
node=$(command -v node) || {
    echo "node not found: install the Debian package nodejs" >&2
    exit 127
}
exec "$node" --no-warnings "$(dirname "$0")/wasi-run.mjs" "--closed=$closed" "$@"
