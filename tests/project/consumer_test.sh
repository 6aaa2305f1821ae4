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
#   consumer_test.sh subproject README CXX SOURCE_DIR add_subdirectory in a Release parent,
#                                                    and a parent that exports its own
#                                                    library linking this one
#
# Beside the README's example, each way builds tests/fixtures/caller_program.cpp: a
# caller with global functions named as the library's, which must change
# nothing; and a shared library (a plugin) that links this one, loaded by a
# program that prints the line through it. The prefix mode also checks that
# a request for an older major version is refused.
#
# CXXFLAGS, if set, are the flags the library was built with that the
# consumer must share (a sanitizer's, a long double ABI's). Exits 77
# (skipped) in prefix mode when pkg-config is not installed.
set -euo pipefail
mode=$1
readme=$2
cxx=$3

fail() { echo "consumer_test: $*" >&2; exit 1; }

work=$(mktemp -d) || { echo "consumer_test: cannot make a scratch folder (TMPDIR=${TMPDIR:-unset})" >&2; exit 1; }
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

here=$(cd "$(dirname "$0")" && pwd)
cp "$here/../fixtures/caller_program.cpp" "$work/src/caller.cpp"
# A shared object that links the static library, as a plugin or a language
# binding does: the archive must be position-independent for that.
cat >"$work/src/plugin.cpp" <<'PLUGIN'
#include <find_minimum/find_minimum.hpp>
bool plugin_prints_the_line()
{
    const minimiser::search_point s = minimiser::built_in_start;
    return minimiser::find_minimum(s.x, s.y, s.z) == minimiser::report_status::written;
}
PLUGIN
cat >"$work/src/host.cpp" <<'HOST'
#include <cstdio>
bool plugin_prints_the_line();
int main()
{
    return plugin_prints_the_line() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
HOST
cat >>"$work/src/CMakeLists.txt" <<'CALLER'
add_executable(caller caller.cpp)
target_link_libraries(caller PRIVATE find_minimum::find_minimum)
add_library(plugin SHARED plugin.cpp)
target_link_libraries(plugin PRIVATE find_minimum::find_minimum)
add_executable(host host.cpp)
target_link_libraries(host PRIVATE plugin)
CALLER
{
    printf 'before\n'
    cat "$here/../cli/expected_output"
    printf '%s\n' "-0.00023178 -0.00022528 -0.00015019 after 16710 evaluations" after
} >"$work/caller_expected"

check_output() { # how program [expected]
    local expected=${3:-$work/expected_output}
    "$2" >"$work/output" || fail "$1: $2 exited $?"
    cmp -s "$expected" "$work/output" || {
        diff -u "$expected" "$work/output"
        fail "$1: $(basename "$2")'s output is not the expected one"
    }
    echo "$1: $(basename "$2") builds, runs and prints what it must"
}

with_cmake() { # how binary_dir cmake_arguments...
    local how=$1 dir=$2
    shift 2
    cmake -S "$work/src" -B "$dir" -G "${CMAKE_GENERATOR:-Ninja}" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release "$@" >"$dir.log" 2>&1 ||
        { cat "$dir.log"; fail "$how: configure failed"; }
    cmake --build "$dir" >>"$dir.log" 2>&1 || { cat "$dir.log"; fail "$how: build failed"; }
    check_output "$how" "$dir/consumer"
    check_output "$how" "$dir/caller" "$work/caller_expected"
    check_output "$how" "$dir/host" "$here/../cli/expected_output"
}

with_pkg_config() { # how
    local output flags=() word= escaped= c i
    output=$(pkg-config --cflags --libs find_minimum) || fail "$1: pkg-config does not know find_minimum"
    # Split into words as pkg-config quotes them: a backslash escapes the
    # character after it (a space or an ampersand in a path), and nothing
    # else is quoted.
    for ((i = 0; i < ${#output}; ++i)); do
        c=${output:i:1}
        if [[ -n $escaped ]]; then
            word+=$c
            escaped=
        elif [[ $c == '\' ]]; then
            escaped=1
        elif [[ $c == ' ' ]]; then
            [[ -z $word ]] || flags+=("$word")
            word=
        else
            word+=$c
        fi
    done
    [[ -z $word ]] || flags+=("$word")
    local cxxflags=()
    read -ra cxxflags <<<"${CXXFLAGS:-}"
    # What the README shows, with the compiler under test.
    "$cxx" "${cxxflags[@]}" -std=c++17 -O2 "$work/src/main.cpp" -o "$work/consumer-pc" "${flags[@]}" ||
        fail "$1: the pkg-config build failed"
    check_output "$1" "$work/consumer-pc"
    "$cxx" "${cxxflags[@]}" -std=c++17 -O2 "$work/src/caller.cpp" -o "$work/caller-pc" "${flags[@]}" ||
        fail "$1: the pkg-config build of the caller failed"
    check_output "$1" "$work/caller-pc" "$work/caller_expected"
    "$cxx" "${cxxflags[@]}" -std=c++17 -O2 -shared -fPIC "$work/src/plugin.cpp" -o "$work/libplugin-pc.so" "${flags[@]}" ||
        fail "$1: the pkg-config build of a shared library failed"
    "$cxx" "${cxxflags[@]}" -std=c++17 -O2 "$work/src/host.cpp" -o "$work/host-pc" "$work/libplugin-pc.so" -Wl,-rpath,"$work" ||
        fail "$1: the program that loads the shared library failed to build"
    check_output "$1" "$work/host-pc" "$here/../cli/expected_output"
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
        # Every name the archive defines is in the library's own namespace, at
        # its major version (minimiser::v4), or
        # the standard library's (an inline function a Debug build keeps out
        # of line): a global one could be taken from a caller's program in
        # its place. DW.ref.__gxx_personality_v0 is the compiler's own weak
        # reference to the C++ runtime's unwinder, the same in every
        # position-independent object that can unwind.
        archives=0
        while IFS= read -r -d '' archive; do
            archives=$((archives + 1))
            symbols=$(nm -C --defined-only "$archive") || fail "nm cannot read $archive"
            outside=$(awk 'NF >= 3 && $2 ~ /^[A-Z]$/' <<<"$symbols" |
                grep -v -E -e ' [A-Z] ([a-z_ ]+ )?minimiser::v4::' -e ' [A-Z] std::' -e ' [A-Z] __gnu_cxx::' -e ' V DW.ref.__gxx_personality_v0$' || true)
            [[ -z $outside ]] || fail "$(basename "$archive") defines names outside namespace minimiser::v4:"$'\n'"$outside"
        done < <(find "$work/prefix" -name '*.a' -print0)
        ((archives > 0)) || fail "no static library installed under $work/prefix"
        with_cmake "find_package, installed with a prefix" "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix"
        # A project written for the last major version is told, not given
        # an interface it was not written for.
        mkdir "$work/old"
        sed 's/^find_package(find_minimum [0-9.]*/find_package(find_minimum 3.0/' "$work/src/CMakeLists.txt" >"$work/old/CMakeLists.txt"
        cp "$work/src/"*.cpp "$work/old/"
        if cmake -S "$work/old" -B "$work/old-build" -G "${CMAKE_GENERATOR:-Ninja}" -DCMAKE_CXX_COMPILER="$cxx" \
            -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/old.log" 2>&1; then
            fail "find_package(find_minimum 3.0) accepted the installed version 4"
        fi
        grep -q 'version: 4\.' "$work/old.log" || { cat "$work/old.log"; fail "a 3.0 request was refused without naming the version found"; }
        echo "find_package(find_minimum 3.0): refused, naming version 4"
        # Code compiled against version 3's headers, which had no version in
        # the namespace, fails to link with this archive instead of calling
        # a function of another interface.
        cat >"$work/old/v3_caller.cpp" <<'V3'
namespace minimiser {
bool find_minimum(double x, double y, double z);
}
int main()
{
    return minimiser::find_minimum(-0.2, 0.3, 0.2) ? 0 : 1;
}
V3
        archive=$(find "$work/prefix" -name libfind_minimum.a | head -n 1)
        if "$cxx" "$work/old/v3_caller.cpp" "$archive" -o "$work/old/v3_caller" >"$work/v3.log" 2>&1; then
            fail "a caller of version 3's find_minimum linked with version 4's archive"
        fi
        grep -q 'minimiser::find_minimum' "$work/v3.log" || { cat "$work/v3.log"; fail "the link failed, but not for version 3's find_minimum"; }
        echo "a caller built against version 3: refused at link time"
        command -v pkg-config >/dev/null || { echo "pkg-config not installed: skipping its half"; exit 77; }
        pc=$(find "$work/prefix" -name find_minimum.pc)
        [[ -n $pc ]] || fail "no find_minimum.pc installed"
        PKG_CONFIG_PATH=$(dirname "$pc") with_pkg_config "pkg-config, installed with a prefix"
        ;;
    subproject)
        source_dir=$4
        # The parent adds this project as a subdirectory instead of finding it.
        # The path goes into a sed replacement: its \, & and | are escaped.
        escaped=$(printf '%s' "$source_dir" | sed -e 's/[\\&|]/\\&/g')
        sed -i "s|^find_package(find_minimum.*|add_subdirectory(\"$escaped\" find_minimum)|" "$work/src/CMakeLists.txt"
        grep -q '^add_subdirectory' "$work/src/CMakeLists.txt" || fail "the README's example has no find_package line"
        with_cmake "add_subdirectory" "$work/build"
        # A subproject builds the library only, unless the parent asks.
        for built in find_minimum tools/find_minimum_margins; do
            [[ ! -e $work/build/find_minimum/$built ]] || fail "add_subdirectory built $built, which the parent did not ask for"
        done

        # A parent that installs and exports a library of its own linking
        # this one: without FIND_MINIMUM_INSTALL configure must say how to
        # mend it; with it, the parent's whole install works.
        mkdir "$work/exporter"
        cat >"$work/exporter/CMakeLists.txt" <<EXPORTER
cmake_minimum_required(VERSION 3.25)
project(exporter CXX)
add_subdirectory("$source_dir" find_minimum)
add_library(exporter STATIC exporter.cpp)
target_link_libraries(exporter PUBLIC find_minimum::find_minimum)
install(TARGETS exporter EXPORT exporter-targets)
install(EXPORT exporter-targets NAMESPACE exporter:: DESTINATION lib/cmake/exporter)
EXPORTER
        printf '#include <find_minimum/find_minimum.hpp>\nminimiser::search_result<long double> exporter_run() { return minimiser::minimise(); }\n' \
            >"$work/exporter/exporter.cpp"
        if cmake -S "$work/exporter" -B "$work/exporter-off" -G "${CMAKE_GENERATOR:-Ninja}" -DCMAKE_CXX_COMPILER="$cxx" \
            >"$work/exporter-off.log" 2>&1; then
            fail "an exported parent library linking find_minimum configured without FIND_MINIMUM_INSTALL"
        fi
        grep -q -- '-DFIND_MINIMUM_INSTALL=ON' "$work/exporter-off.log" ||
            { cat "$work/exporter-off.log"; fail "configure failed without naming FIND_MINIMUM_INSTALL"; }
        cmake -S "$work/exporter" -B "$work/exporter-on" -G "${CMAKE_GENERATOR:-Ninja}" -DCMAKE_CXX_COMPILER="$cxx" \
            -DFIND_MINIMUM_INSTALL=ON >"$work/exporter-on.log" 2>&1 &&
            cmake --build "$work/exporter-on" >>"$work/exporter-on.log" 2>&1 &&
            cmake --install "$work/exporter-on" --prefix "$work/exporter-prefix" >>"$work/exporter-on.log" 2>&1 ||
            { cat "$work/exporter-on.log"; fail "with FIND_MINIMUM_INSTALL=ON the exporting parent did not build and install"; }
        [[ -f $work/exporter-prefix/lib/cmake/exporter/exporter-targets.cmake ]] || fail "the parent's export was not installed"
        grep -q 'find_minimum::find_minimum' "$work/exporter-prefix/lib/cmake/exporter/exporter-targets.cmake" ||
            fail "the parent's export does not name find_minimum::find_minimum"
        # A subproject installs only what it builds: no program, so none of
        # the program's files.
        [[ ! -e $work/exporter-prefix/share/doc/find-minimum && ! -e $work/exporter-prefix/bin ]] ||
            fail "the subproject installed the program's files without building it"
        echo "install(EXPORT) by a parent: names FIND_MINIMUM_INSTALL without it, works with it"
        ;;
    *) fail "unknown mode $mode" ;;
esac
