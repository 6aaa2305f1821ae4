#!/usr/bin/env bash
# The project configured with a toolchain file named relative to the build
# directory, as CMake accepts one, from a build directory whose path has
# spaces, an ampersand and parentheses: the toolchain is read, and its
# compiler is the one configured.
#
#   toolchain_test.sh SOURCE_DIR CXX
set -u
source_dir=$1
cxx=$2
work=$(mktemp -d) || { echo "toolchain_test: no scratch folder (TMPDIR=${TMPDIR:-})" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

build="$work/build & (relative)"
mkdir "$build"
cat >"$build/native toolchain.cmake" <<TOOLCHAIN
set(CMAKE_CXX_COMPILER "$cxx")
message(STATUS "toolchain_test: the relative toolchain file was read")
TOOLCHAIN
(
    cd "$build" &&
        cmake "$source_dir" -G "${CMAKE_GENERATOR:-Ninja}" -DCMAKE_TOOLCHAIN_FILE="native toolchain.cmake" \
            -DFIND_MINIMUM_BUILD_TESTS=OFF -DFIND_MINIMUM_BUILD_TOOLS=OFF -DFIND_MINIMUM_INSTALL=OFF >"$work/configure.log" 2>&1
) || { cat "$work/configure.log" >&2; fail "configuring with a toolchain file relative to the build directory failed"; }
grep -q 'toolchain_test: the relative toolchain file was read' "$work/configure.log" ||
    fail "the toolchain file was not read"
# What CMake found of the compiler, as it records it for the build tree.
grep -qxF "set(CMAKE_CXX_COMPILER \"$cxx\")" "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake ||
    fail "the compiler is not the toolchain file's"
echo "ok: a toolchain file relative to the build directory configures, from a path with spaces"
