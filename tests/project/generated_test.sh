#!/usr/bin/env bash
# The committed generated files are what their generators write now.
#
#   generated_test.sh check SOURCE_DIR
#       check/find_minimum_check.cpp is what check/amalgamate.sh writes
#   generated_test.sh predictions SOURCE_DIR PREDICT
#       check/predictions.inc is what PREDICT (find_minimum_predict) writes
#       from check/prediction_starts.txt
set -u
kind=$1
source_dir=$2
work=$(mktemp -d) || { echo "generated_test: no scratch folder (TMPDIR=${TMPDIR:-})" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
case $kind in
    check)
        committed=$source_dir/check/find_minimum_check.cpp
        how="check/amalgamate.sh check/find_minimum_check.cpp"
        bash "$source_dir/check/amalgamate.sh" "$work/generated" || exit 1
        ;;
    predictions)
        committed=$source_dir/check/predictions.inc
        how="PREDICT check/prediction_starts.txt > check/predictions.inc, with find_minimum_predict as PREDICT"
        "$3" "$source_dir/check/prediction_starts.txt" >"$work/generated" || exit 1
        ;;
    *) echo "generated_test: unknown kind '$kind'" >&2; exit 2 ;;
esac
if ! cmp -s "$work/generated" "$committed"; then
    diff -u "$committed" "$work/generated" | head -n 40
    echo "FAIL: $committed is not what its generator writes now; regenerate it: $how" >&2
    exit 1
fi
echo "ok: $committed is current"
