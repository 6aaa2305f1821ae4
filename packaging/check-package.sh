#!/usr/bin/env bash
# Checks the two Debian packages as their users meet them: lintian finds no
# tag at any level, both install, find_minimum on PATH prints the exact line
# and man finds its page, the README's consumer example builds against the
# installed library with find_package and with pkg-config and prints what
# the README shows, and removing both leaves nothing of them behind. Needs
# root (dpkg -i) and the Debian packages lintian, man-db, pkg-config, cmake,
# ninja-build and a C++ compiler.
#
#   packaging/check-package.sh PROGRAM.deb DEVELOPMENT.deb EXPECTED_OUTPUT README
set -euo pipefail
program_deb=$1
development_deb=$2
expected=$3
readme=$4
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "check-package: $*" >&2; exit 1; }

names=()
for deb in "$program_deb" "$development_deb"; do
    name=$(dpkg-deb -f "$deb" Package)
    if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed'; then
        fail "$name is already installed here; remove it first (dpkg -r $name)"
    fi
    names+=("$name")
done
[[ $(dpkg-deb -f "$development_deb" Section) == libdevel ]] || fail "${names[1]} is not in section libdevel"

echo "== lintian"
# Every level, info and pedantic included: HACKING.md says no tag at all.
# Root is how CI runs; lintian only says so on standard error.
lintian --display-info --pedantic --fail-on error,warning,info,pedantic "$program_deb" "$development_deb"

echo "== dpkg -i"
mapfile -t files < <(for deb in "$program_deb" "$development_deb"; do
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }'
done)
dpkg -i "$program_deb" "$development_deb"
trap 'dpkg -r "${names[@]}" >/dev/null 2>&1 || true' EXIT

echo "== find_minimum from PATH"
[[ $(command -v find_minimum) == /usr/bin/find_minimum ]] || fail "find_minimum on PATH is $(command -v find_minimum)"
cmp <(find_minimum) "$expected" || fail "the installed program's output differs from $expected"

echo "== man find_minimum"
page=$(man -w find_minimum) || fail "man does not find find_minimum"
[[ $page == /usr/share/man/man1/find_minimum.1.gz ]] || fail "man finds $page"
MANWIDTH=80 man find_minimum 2>/dev/null | grep -q 'line feed followed by a carriage return' ||
    fail "the page man shows is not find_minimum's"

echo "== the one-file check, as installed"
check_source=/usr/share/find_minimum/find_minimum_check.cpp
[[ -f $check_source ]] || fail "no $check_source installed"
scratch=$(mktemp -d) || fail "cannot make a scratch folder"
"${CXX:-c++}" -std=c++17 -O2 -ffp-contract=off "$check_source" -o "$scratch/check" || fail "the installed check does not build"
"$scratch/check" || fail "the installed check does not agree with its predictions"
rm -rf "$scratch"

echo "== the README's consumer, against the installed library"
bash "$here/../tests/project/consumer_test.sh" installed "$readme" "${CXX:-c++}"

echo "== dpkg -r"
dpkg -r "${names[@]}"
trap - EXIT
for name in "${names[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null || true)
    [[ -z $status || $status == *not-installed* ]] || fail "after removal dpkg says of $name: $status"
    [[ ! -e /usr/share/doc/$name ]] || fail "/usr/share/doc/$name is left after removal"
done
for f in "${files[@]}"; do
    [[ ! -e $f ]] || fail "$f is left after removal"
done
for d in /usr/include/find_minimum /usr/lib/*/cmake/find_minimum /usr/lib/cmake/find_minimum /usr/share/find_minimum; do
    [[ ! -e $d ]] || fail "$d is left after removal"
done
echo "packages checked: ${#files[@]} files installed and removed"
