#!/usr/bin/env bash
# Builds the README's consumer example (its CMakeLists.txt and main.cpp, taken
# from the README so that the two cannot drift apart) the ways a user's
# project would use the library, runs it and checks its output against the
# README's.
#
#   consumer_test.sh installed  README CXX           the package installed under /usr:
#                                                    find_package, then pkg-config
#   consumer_test.sh prefix     README CXX BUILD_DIR cmake --install BUILD_DIR into a scratch
#                                                    prefix: find_package, then pkg-config
#   consumer_test.sh subproject README CXX SOURCE_DIR add_subdirectory in a Release parent
#
# CXXFLAGS, if set, are the flags the library was built with that the
# consumer must share (a sanitizer's, a long double ABI's). Exits 77
# (skipped) in prefix mode when pkg-config is not installed.
set -euo pipefail
mode=$1
readme=$2
cxx=$3

fail() { echo "consumer_test: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fenced block after the README's marker line "<!-- consumer: NAME -->".
block() { # name
    awk -v marker="<!-- consumer: $1 -->" '
        $0 == marker { found = 1; next }
        found && /^```/ { if (inside) exit; inside = 1; next }
        found && inside { print }' "$readme"
}
mkdir "$work/src"
block CMakeLists.txt >"$work/src/CMakeLists.txt"
block main.cpp >"$work/src/main.cpp"
block output >"$work/expected"
for f in CMakeLists.txt main.cpp; do
    [[ -s $work/src/$f ]] || fail "no <!-- consumer: $f --> block in $readme"
done
[[ -s $work/expected ]] || fail "no <!-- consumer: output --> block in $readme"

# The README shows the output as a session: its first line is the command.
tail -n +2 "$work/expected" >"$work/expected_output"

check_output() { # how program
    "$2" >"$work/output" || fail "$1: the consumer exited $?"
    diff -u "$work/expected_output" "$work/output" || fail "$1: the consumer's output is not the README's"
    echo "$1: builds, runs and prints the README's output"
}

with_cmake() { # how binary_dir cmake_arguments...
    local how=$1 dir=$2
    shift 2
    cmake -S "$work/src" -B "$dir" -G "${CMAKE_GENERATOR:-Ninja}" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release "$@" >"$dir.log" 2>&1 ||
        { cat "$dir.log"; fail "$how: configure failed"; }
    cmake --build "$dir" >>"$dir.log" 2>&1 || { cat "$dir.log"; fail "$how: build failed"; }
    check_output "$how" "$dir/consumer"
}

with_pkg_config() { # how
    # What the README shows, with the compiler under test.
    # shellcheck disable=SC2046
    "$cxx" ${CXXFLAGS:-} -std=c++17 -O2 "$work/src/main.cpp" -o "$work/consumer-pc" $(pkg-config --cflags --libs find_minimum) ||
        fail "$1: the pkg-config build failed"
    check_output "$1" "$work/consumer-pc"
}

case $mode in
    installed)
        with_cmake "find_package, installed" "$work/build"
        with_pkg_config "pkg-config, installed"
        ;;
    prefix)
        build=$4
        cmake --install "$build" --prefix "$work/prefix" >/dev/null
        [[ -f $work/prefix/include/find_minimum/coordinate_search.hpp ]] || fail "no headers under include/find_minimum"
        with_cmake "find_package, installed with a prefix" "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix"
        command -v pkg-config >/dev/null || { echo "pkg-config not installed: skipping its half"; exit 77; }
        pc=$(find "$work/prefix" -name find_minimum.pc)
        [[ -n $pc ]] || fail "no find_minimum.pc installed"
        PKG_CONFIG_PATH=$(dirname "$pc") with_pkg_config "pkg-config, installed with a prefix"
        ;;
    subproject)
        source_dir=$4
        # The parent adds this project as a subdirectory instead of finding it.
        sed -i "s|^find_package(find_minimum.*|add_subdirectory(\"$source_dir\" find_minimum)|" "$work/src/CMakeLists.txt"
        grep -q '^add_subdirectory' "$work/src/CMakeLists.txt" || fail "the README's example has no find_package line"
        with_cmake "add_subdirectory" "$work/build"
        # A subproject builds the library only, unless the parent asks.
        for built in find_minimum tools/find_minimum_margins; do
            [[ ! -e $work/build/find_minimum/$built ]] || fail "add_subdirectory built $built, which the parent did not ask for"
        done
        ;;
    *) fail "unknown mode $mode" ;;
esac
