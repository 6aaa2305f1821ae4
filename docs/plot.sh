#!/usr/bin/env bash
# Regenerates the picture of the search: docs/search_path.csv from the trace
# program, then docs/search_path.svg from it with gnuplot (Debian package
# gnuplot-nox).
#
#   docs/plot.sh [TRACE_PROGRAM]
#
# By default the trace program of the release build (the README's run
# command makes it), or else of the dev build: the data is the same bytes
# from either.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if (($# > 0)); then
    trace=$(realpath -m "$1")
    [[ -x $trace ]] || { echo "plot.sh: $1 not found, or not executable" >&2; exit 2; }
else
    trace=$root/build/release/tools/find_minimum_trace
    [[ -x $trace ]] || trace=$root/build/dev/tools/find_minimum_trace
    [[ -x $trace ]] || {
        echo "plot.sh: no trace program in build/release or build/dev: build the project first (cmake --workflow --preset release)" >&2
        exit 2
    }
fi

# Into a scratch file first: docs/ is touched only once the program has shown
# that it is the trace, by the header of its CSV.
work=$(mktemp -d) || { echo "plot: cannot make a scratch folder (TMPDIR=${TMPDIR:-unset})" >&2; exit 1; }
trap 'rm -rf "$work" "$root"/docs/.search_path.*.partial' EXIT
"$trace" >"$work/search_path.csv"
header=sweep,coordinate,steps,x,y,z
if [[ $(head -n 1 "$work/search_path.csv") != "$header" ]]; then
    echo "plot.sh: $trace is not the trace program: its output does not start with the line $header" >&2
    exit 2
fi
command -v gnuplot >/dev/null || { echo "plot.sh: gnuplot not found: install the Debian package gnuplot-nox" >&2; exit 2; }
cd "$work"
# The point stops moving after a few sweeps; only the sweeps that move are
# drawn. Moves per sweep as: sweep, |z|, |y|, |x|; the path as x, y.
awk -F, 'NR > 2 { m[$1, $2] = ($3 < 0 ? -$3 : $3); if ($3 != 0) last = $1 }
    END { for (s = 1; s <= last; ++s) print s, m[s, "z"], m[s, "y"], m[s, "x"] }' search_path.csv >"$work/moves.dat"
last=$(tail -n 1 "$work/moves.dat" | cut -d' ' -f1)
awk -F, -v last="$last" 'NR > 1 && $1 <= last { print $4, $5 }' search_path.csv >"$work/path.dat"

gnuplot <<'GNUPLOT'
set terminal svg size 1000,460 font "sans,13" background "white"
set output "search_path.svg"
set multiplot layout 1,2 title "find\\_minimum: the coordinate search from (-0.2, 0.3, 0.2)"

set title "The path in the (x, y) plane: z moves once, in sweep 1"
set xlabel "x"
set ylabel "y"
set grid
set xrange [-0.22:0.02]
set yrange [-0.12:0.32]
unset key
set label 1 "start" at -0.2,0.3 offset 1,0
set label 2 "minimum" at 0,0 right offset -1,1
plot "path.dat" using 1:2 with linespoints lw 2 pt 7 ps 0.5 lc rgb "#1f77b4" notitle, \
     "+" using (0):(0) every ::0::0 with points pt 3 ps 2 lc rgb "#d62728" notitle
unset label 1
unset label 2

set title "Steps per sweep: about a quarter of the last"
set xlabel "sweep"
set ylabel "steps taken (log scale)"
set logscale y
set xrange [0.5:6.5]
set yrange [0.5:2000]
set xtics 1
set key bottom left
plot "moves.dat" using 1:($2 > 0 ? $2 : 1/0) with points pt 9 ps 1.5 lc rgb "#2ca02c" title "z", \
     "moves.dat" using 1:($3 > 0 ? $3 : 1/0) with linespoints pt 7 lw 2 lc rgb "#1f77b4" title "y", \
     "moves.dat" using 1:($4 > 0 ? $4 : 1/0) with linespoints pt 5 lw 2 lc rgb "#ff7f0e" title "x", \
     1047 * 4**(1 - x) with lines dt 2 lc rgb "#7f7f7f" title "1047 / 4^{sweep - 1}"
unset multiplot
GNUPLOT
# Both files replace the committed ones only once both are made, each by a
# rename: a failure anywhere leaves docs/ as it was.
[[ -s search_path.svg ]] || { echo "plot.sh: gnuplot wrote no picture" >&2; exit 1; }
for file in search_path.csv search_path.svg; do
    cp "$file" "$root/docs/.$file.partial"
done
for file in search_path.csv search_path.svg; do
    mv "$root/docs/.$file.partial" "$root/docs/$file"
done
echo "wrote docs/search_path.csv and docs/search_path.svg"
