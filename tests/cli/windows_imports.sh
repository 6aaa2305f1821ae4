#!/usr/bin/env bash
# Checks which DLLs a Windows program imports, as its configuration says it
# is linked: with the Universal C Runtime, KERNEL32 and the api-ms-win-crt-*
# DLLs alone; with msvcrt, KERNEL32 and msvcrt.dll alone.
#
#   windows_imports.sh OBJDUMP PROGRAM ucrt|msvcrt
set -u
objdump=$1
program=$2
runtime=$3
imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u) ||
    { echo "windows_imports: $objdump cannot read $program" >&2; exit 1; }
[[ -n $imports ]] || { echo "FAIL: $program imports no DLL" >&2; exit 1; }
case $runtime in
    ucrt) allowed='^(kernel32\.dll|api-ms-win-crt-[a-z0-9-]*\.dll)$'; wanted='^api-ms-win-crt-' ;;
    msvcrt) allowed='^(kernel32\.dll|msvcrt\.dll)$'; wanted='^msvcrt\.dll$' ;;
    *) echo "windows_imports: unknown runtime '$runtime'" >&2; exit 2 ;;
esac
others=$(grep -Ev "$allowed" <<<"$imports")
[[ -z $others ]] || { echo "FAIL: $program imports beyond its runtime: $others" >&2; exit 1; }
grep -Eq "$wanted" <<<"$imports" || { echo "FAIL: $program does not import its runtime ($runtime)" >&2; exit 1; }
echo "ok ($runtime:" $imports ")"
