#!/usr/bin/env bash
# Runs COMMAND with LIBRARY preloaded by the dynamic loader, from a folder
# whose path has spaces: the loader splits LD_PRELOAD at spaces, so the
# library is named there by its file name alone and found through
# LD_LIBRARY_PATH, which only colons and semicolons split.
#
#   preloaded.sh LIBRARY COMMAND...
#
# Exit status: COMMAND's, or 125 where the library cannot be put in place.
set -u
work=$(mktemp -d) || { echo "preloaded.sh: no scratch folder (TMPDIR=${TMPDIR:-})" >&2; exit 125; }
trap 'rm -rf "$work"' EXIT
folder="$work/preloaded & (spaced)"
mkdir "$folder" && cp "$1" "$folder/preloaded.so" || exit 125
shift
LD_LIBRARY_PATH="$folder${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" LD_PRELOAD=preloaded.so "$@"
