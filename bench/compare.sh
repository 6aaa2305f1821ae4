#!/usr/bin/env bash
# The whole run of the program against the print-only floor, side by side:
# instructions (callgrind), median wall time of alternated runs, and heap
# allocations (memcheck). Builds both first, in Release, with the same flags.
#
#   bench/compare.sh [RUNS]      RUNS: alternated wall-time runs of each (default 2000)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-2000}

cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
dir=build/bench
program=$dir/find_minimum
floor=$dir/bench/find_minimum_floor

cmp -s <("$program") <("$floor") || { echo "the floor does not print the program's line" >&2; exit 1; }

instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
allocations() {
    valgrind --tool=memcheck "$1" 2>&1 >/dev/null |
        sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p' | tr -d ,
}

ip=$(instructions "$program")
if=$(instructions "$floor")
ap=$(allocations "$program")
af=$(allocations "$floor")

printf '%-22s %14s %14s %8s\n' "" "find_minimum" "floor" "ratio"
printf '%-22s %14s %14s %8.2f\n' "instructions" "$ip" "$if" "$(awk -v a="$ip" -v b="$if" 'BEGIN { print a / b }')"
printf '%-22s %14s %14s\n' "heap allocations" "$ap" "$af"
echo
echo "wall time, $runs alternated runs of each:"
"$dir/bench/alternate_runs" "$runs" "$program" "$floor"
