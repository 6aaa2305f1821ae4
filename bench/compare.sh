#!/usr/bin/env bash
# The whole run of the program against the print-only floor, side by side:
# instructions (callgrind), the search's own (the program's less the
# floor's), heap allocations (memcheck) and the median wall time of
# alternated runs. Every run is in the same small environment, PATH alone:
# the dynamic loader spends some 450 instructions on each environment
# variable, in both programs, and the figures would move with the caller's.
usage() {
    cat <<'USAGE'
usage: bench/compare.sh [BUILD_DIR] [RUNS]

  BUILD_DIR  a build tree with the benchmarks built (default build/bench,
             made by: cmake --preset bench && cmake --build --preset bench)
  RUNS       alternated wall-time runs of each program, a positive
             integer (default 2000)

Needs valgrind.
USAGE
}
set -euo pipefail

case ${1:-} in
    -h | --help) usage; exit 0 ;;
esac
if (($# > 2)); then
    usage >&2
    exit 2
fi
dir=${1:-build/bench}
runs=${2:-2000}
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
    echo "compare.sh: RUNS must be a positive integer, not '$runs'" >&2
    usage >&2
    exit 2
fi
program=$dir/find_minimum
floor=$dir/bench/find_minimum_floor
alternate=$dir/bench/alternate_runs
for f in "$program" "$floor" "$alternate"; do
    if [[ ! -x $f ]]; then
        echo "compare.sh: $f not found: build $dir with the benchmarks first (FIND_MINIMUM_BUILD_BENCH=ON)" >&2
        exit 2
    fi
done
command -v valgrind >/dev/null || { echo "compare.sh: valgrind not found: install the Debian package valgrind" >&2; exit 2; }

cmp -s <("$program") <("$floor") || { echo "compare.sh: the floor does not print the program's line" >&2; exit 1; }

fixed() { env -i PATH=/usr/bin:/bin "$@"; }
instructions() {
    fixed valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
allocations() {
    fixed valgrind --tool=memcheck "$1" 2>&1 >/dev/null |
        sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p' | tr -d ,
}

echo "counting instructions and allocations under valgrind..." >&2
ip=$(instructions "$program")
if=$(instructions "$floor")
ap=$(allocations "$program")
af=$(allocations "$floor")

echo "environment: PATH=/usr/bin:/bin alone"
printf '%-22s %14s %14s %14s %8s\n' "" "find_minimum" "floor" "the search's" "ratio"
printf '%-22s %14s %14s %14s %8.2f\n' "instructions" "$ip" "$if" "$((ip - if))" \
    "$(awk -v a="$ip" -v b="$if" 'BEGIN { print a / b }')"
printf '%-22s %14s %14s\n' "heap allocations" "$ap" "$af"
echo
echo "timing $runs alternated runs of each..." >&2
echo "wall time, $runs alternated runs of each:"
fixed "$alternate" "$runs" "$program" "$floor"
