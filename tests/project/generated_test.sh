#!/usr/bin/env bash
# The committed generated files are what their generators write now.
#
#   generated_test.sh check SOURCE_DIR
#       check/find_minimum_check.cpp is what check/amalgamate.sh writes
#   generated_test.sh fails_closed SOURCE_DIR
#       check/amalgamate.sh, with one of its inputs missing, exits non-zero
#       and leaves its output as it was
#   generated_test.sh detects_stale SOURCE_DIR PREDICT
#       this script's own two checks fail on a stale file, in a copy of
#       the tree (the predictions on a one-start table, for speed)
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
        how="PREDICT check/prediction_starts.txt check/predictions.inc, with find_minimum_predict as PREDICT"
        "$3" "$source_dir/check/prediction_starts.txt" >"$work/generated" || exit 1
        ;;
    fails_closed)
        for missing in include/find_minimum/objective.hpp check/predictions.inc; do
            tree="$work/tree"
            rm -rf "$tree"
            mkdir -p "$tree"
            cp -R "$source_dir/include" "$source_dir/src" "$source_dir/check" "$tree/"
            rm "$tree/$missing"
            echo "the output as it was" >"$work/output"
            if bash "$tree/check/amalgamate.sh" "$work/output" 2>"$work/err"; then
                echo "FAIL: check/amalgamate.sh exited 0 without $missing" >&2
                exit 1
            fi
            grep -qF "$missing" "$work/err" || { echo "FAIL: the failure does not name $missing:" >&2; cat "$work/err" >&2; exit 1; }
            [[ $(cat "$work/output") == "the output as it was" ]] || { echo "FAIL: without $missing, the output was changed" >&2; exit 1; }
            [[ ! -e $work/output.partial ]] || { echo "FAIL: without $missing, a partial output was left" >&2; exit 1; }
        done
        echo "ok: check/amalgamate.sh fails closed"
        exit 0
        ;;
    detects_stale)
        tree="$work/tree"
        mkdir -p "$tree"
        cp -R "$source_dir/include" "$source_dir/src" "$source_dir/check" "$tree/"
        echo "// edited by hand" >>"$tree/check/find_minimum_check.cpp"
        if bash "$0" check "$tree" >"$work/log" 2>&1; then
            echo "FAIL: the check's staleness test passed an edited check/find_minimum_check.cpp" >&2
            exit 1
        fi
        printf '0 0 0  # the minimum\n' >"$tree/check/prediction_starts.txt"
        "$3" "$tree/check/prediction_starts.txt" "$tree/check/predictions.inc" || exit 1
        bash "$0" predictions "$tree" "$3" >"$work/log" 2>&1 ||
            { cat "$work/log" >&2; echo "FAIL: the predictions' staleness test failed a current table" >&2; exit 1; }
        sed -i 's/12000/12002/' "$tree/check/predictions.inc"
        if bash "$0" predictions "$tree" "$3" >"$work/log" 2>&1; then
            echo "FAIL: the predictions' staleness test passed a stale check/predictions.inc" >&2
            exit 1
        fi
        echo "ok: both staleness tests fail on a stale file"
        exit 0
        ;;
    *) echo "generated_test: unknown kind '$kind'" >&2; exit 2 ;;
esac
if ! cmp -s "$work/generated" "$committed"; then
    diff -u "$committed" "$work/generated" | head -n 40
    echo "FAIL: $committed is not what its generator writes now; regenerate it: $how" >&2
    exit 1
fi
echo "ok: $committed is current"
