#!/usr/bin/env bash
# Checks the Debian package as a user meets it: lintian finds no error or
# warning, it installs, find_minimum on PATH prints the exact line, man finds
# its page, and removing it leaves nothing of it behind. Needs root (dpkg -i)
# and the Debian packages lintian and man-db.
#
#   packaging/check-package.sh PACKAGE.deb EXPECTED_OUTPUT
set -euo pipefail
deb=$1
expected=$2
name=$(dpkg-deb -f "$deb" Package)

fail() { echo "check-package: $*" >&2; exit 1; }

if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed'; then
    fail "$name is already installed here; remove it first (dpkg -r $name)"
fi

echo "== lintian"
# Root is how CI runs; lintian only warns about it.
lintian --fail-on error,warning "$deb"

echo "== dpkg -i"
mapfile -t files < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
dpkg -i "$deb"
trap 'dpkg -r "$name" >/dev/null 2>&1 || true' EXIT

echo "== find_minimum from PATH"
[[ $(command -v find_minimum) == /usr/bin/find_minimum ]] || fail "find_minimum on PATH is $(command -v find_minimum)"
cmp <(find_minimum) "$expected" || fail "the installed program's output differs from $expected"

echo "== man find_minimum"
page=$(man -w find_minimum) || fail "man does not find find_minimum"
[[ $page == /usr/share/man/man1/find_minimum.1.gz ]] || fail "man finds $page"
MANWIDTH=80 man find_minimum 2>/dev/null | grep -q 'line feed followed by a carriage return' ||
    fail "the page man shows is not find_minimum's"

echo "== dpkg -r"
dpkg -r "$name"
trap - EXIT
status=$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null || true)
[[ -z $status || $status == *not-installed* ]] || fail "after removal dpkg says: $status"
for f in "${files[@]}"; do
    [[ ! -e $f ]] || fail "$f is left after removal"
done
[[ ! -e /usr/share/doc/$name ]] || fail "/usr/share/doc/$name is left after removal"
echo "package checked: ${#files[@]} files installed and removed"
