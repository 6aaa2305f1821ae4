#!/usr/bin/env bash
# How many of the objective's 16,710 calls a build of the program computes.
# Every call happens in the source, but the objective is inline and pure, so
# a compiler may compute a value once for two calls at the same point.
# Each computed evaluation ends in one subtraction on the objective's last
# line (sum - xy); callgrind counts how often each instruction runs, and the
# subtractions on that line, counted, are the evaluations computed.
usage() {
    cat <<'USAGE'
usage: bench/evaluations.sh PROGRAM

  PROGRAM  the find_minimum program, built with debug information that
           valgrind reads (-gdwarf-4), as the bench preset builds it:
           callgrind reads its line table

Needs valgrind and binutils' objdump.
USAGE
}
set -euo pipefail

case ${1:-} in
    -h | --help) usage; exit 0 ;;
esac
(($# == 1)) || { usage >&2; exit 2; }
program=$1
[[ -x $program ]] || { echo "evaluations.sh: $program is not a program" >&2; exit 2; }
header=$(cd "$(dirname "$0")/.." && pwd)/include/find_minimum/detail/objective_in.hpp
line=$(grep -n 'return sum - xy;' "$header" | cut -d: -f1)
[[ -n $line ]] || { echo "evaluations.sh: no 'return sum - xy;' in $header" >&2; exit 2; }
for tool in valgrind objdump; do
    command -v "$tool" >/dev/null || { echo "evaluations.sh: $tool not found" >&2; exit 2; }
done

work=$(mktemp -d) || { echo "evaluations.sh: no scratch folder" >&2; exit 2; }
trap 'rm -rf "$work"' EXIT
env -i PATH=/usr/bin:/bin valgrind --tool=callgrind --dump-instr=yes --callgrind-out-file="$work/out" \
    "$program" >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 1; }

# The addresses whose source is that line of detail/objective_in.hpp, with their
# counts. Callgrind's file names are compressed to "(n) name" the first time
# and "(n)" after; fi= and fe= name the file of inlined code; a cost line is
# "address line count", each position absolute or "+n", "-n" or "*".
awk -v header="$header" -v want="$line" '
    function hex(text,    i, v) {
        v = 0
        for (i = 3; i <= length(text); ++i) v = v * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
        return v
    }
    function file_of(named,    id, rest) {
        id = named; sub(/\).*/, ")", id)
        rest = named; sub(/^\([0-9]+\) ?/, "", rest)
        if (rest != "") names[id] = rest
        return names[id]
    }
    /^(fl|fi|fe)=/ { current = file_of(substr($0, 4)); next }
    /^c?ob=|^cfn=|^cfi=|^cfl=|^fn=/ { if ($0 ~ /^cf[il]=/) file_of(substr($0, 5)); next }
    /^calls=/ { skip = 1; next }
    /^(0x[0-9a-f]+|[+-][0-9]+|\*) / {
        a = $1
        if (a ~ /^0x/) address = hex(a); else if (a ~ /^\+/) address += substr(a, 2) + 0
        else if (a ~ /^-/) address -= substr(a, 2) + 0
        l = $2
        if (l ~ /^\+/) at += substr(l, 2) + 0; else if (l ~ /^-/) at -= substr(l, 2) + 0
        else if (l != "*") at = l + 0
        if (skip) { skip = 0; next }
        if (current == header && at == want) counts[address] += $3
    }
    END { for (a in counts) printf "%d %d\n", a, counts[a] }
' "$work/out" >"$work/counts"

# The subtractions among them, by the disassembly.
objdump -d --no-show-raw-insn "$program" |
    awk 'function hex(text,    i, v) {
             v = 0
             for (i = 1; i <= length(text); ++i) v = v * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
             return v
         }
         NR == FNR { count[$1] = $2; next }
         match($0, /^ *[0-9a-f]+:/) {
             a = substr($0, RSTART, RLENGTH); gsub(/[ :]/, "", a); a = hex(a)
             if ((a in count) && $2 ~ /^(fsub|fisub|subsd|vsubsd)/) total += count[a]
         }
         END { printf "%d of the objective'"'"'s 16710 calls computed\n", total }' "$work/counts" -
