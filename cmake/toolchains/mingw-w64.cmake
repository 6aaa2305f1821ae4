# Windows, built by Debian's MinGW-w64 cross compiler and run under wine64,
# so that CTest runs every test through it with no special case. long
# double is the x87 80-bit format, as on x86 Linux.
#
# The including file sets mingw_triple (x86_64-w64-mingw32 or
# i686-w64-mingw32). For i686, wine64 runs the programs in its WoW64 mode,
# given 32-bit DLLs that .ci/fetch-wine-i386 puts in build/fetched/.
# It may set mingw_compiler to clang, to compile with
# clang++ for the target instead, with MinGW-w64's C++ library, headers and
# binutils; or mingw_runtime to ucrt, to link the Universal C Runtime
# (ucrtbase.dll, through the api-ms-win-crt-* DLLs) in place of msvcrt.dll.
set(CMAKE_SYSTEM_NAME Windows)
if(mingw_triple STREQUAL "i686-w64-mingw32")
    set(CMAKE_SYSTEM_PROCESSOR x86)
    set(mingw_package g++-mingw-w64-i686)
elseif(mingw_triple STREQUAL "x86_64-w64-mingw32")
    set(CMAKE_SYSTEM_PROCESSOR AMD64)
    set(mingw_package g++-mingw-w64-x86-64)
else()
    message(FATAL_ERROR "mingw-w64.cmake: set mingw_triple to x86_64-w64-mingw32 or i686-w64-mingw32")
endif()

# The posix thread model: GoogleTest needs its std::mutex, which the win32
# model's C++ library lacks.
find_program(mingw_cxx "${mingw_triple}-g++-posix")
if(NOT mingw_cxx)
    message(FATAL_ERROR "${mingw_triple}-g++-posix not found: install the Debian package ${mingw_package}")
endif()
# GoogleTest's project enables C as well.
find_program(mingw_cc "${mingw_triple}-gcc-posix")
if(mingw_compiler STREQUAL "clang")
    find_program(mingw_clangxx clang++)
    find_program(mingw_clang clang)
    if(NOT mingw_clangxx OR NOT mingw_clang)
        message(FATAL_ERROR "clang++ not found: install the Debian package clang")
    endif()
    set(CMAKE_CXX_COMPILER "${mingw_clangxx}")
    set(CMAKE_C_COMPILER "${mingw_clang}")
    set(CMAKE_CXX_COMPILER_TARGET "${mingw_triple}")
    set(CMAKE_C_COMPILER_TARGET "${mingw_triple}")
    # clang looks for the C++ headers of the win32 model's g++ (or none); it
    # is given the posix model's, and its library directory.
    file(GLOB mingw_gcc_dir "/usr/lib/gcc/${mingw_triple}/*-posix")
    set(mingw_headers "${mingw_gcc_dir}/include/c++")
    set(CMAKE_CXX_FLAGS_INIT "-stdlib++-isystem ${mingw_headers} -stdlib++-isystem ${mingw_headers}/${mingw_triple} -stdlib++-isystem ${mingw_headers}/backward -pthread")
    set(CMAKE_C_FLAGS_INIT "-pthread")
    set(mingw_link_flags "-L${mingw_gcc_dir}")
else()
    set(CMAKE_CXX_COMPILER "${mingw_cxx}")
    set(CMAKE_C_COMPILER "${mingw_cc}")
    set(mingw_link_flags "")
endif()

set(CMAKE_FIND_ROOT_PATH "/usr/${mingw_triple}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The Universal C Runtime: Debian's g++ is configured for msvcrt.dll, but
# mingw-w64-x86-64-dev ships libucrt.a; the compiler's own specs with
# -lmsvcrt replaced by -lucrt link it instead, and _UCRT tells the headers.
# Debian's winpthreads calls _setjmp, which only msvcrt defines: UCRT's
# __intrinsic_setjmp stands in. (libstdc++ still defines
# __USE_MINGW_ANSI_STDIO, so the line is formatted by MinGW-w64's own printf
# either way.)
if(mingw_runtime STREQUAL "ucrt")
    if(mingw_compiler STREQUAL "clang")
        message(FATAL_ERROR "the UCRT configuration is g++'s: clang takes no specs file")
    endif()
    if(NOT EXISTS "/usr/${mingw_triple}/lib/libucrt.a")
        message(FATAL_ERROR "/usr/${mingw_triple}/lib/libucrt.a not found: install the Debian package mingw-w64-x86-64-dev")
    endif()
    execute_process(COMMAND "${mingw_cxx}" -dumpspecs OUTPUT_VARIABLE mingw_specs RESULT_VARIABLE mingw_specs_status)
    if(NOT mingw_specs_status EQUAL 0 OR NOT mingw_specs MATCHES "-lmsvcrt")
        message(FATAL_ERROR "${mingw_cxx} -dumpspecs names no -lmsvcrt: the UCRT specs cannot be made from it")
    endif()
    string(REPLACE "-lmsvcrt" "-lucrt" mingw_specs "${mingw_specs}")
    set(mingw_specs_file "${CMAKE_BINARY_DIR}/ucrt.specs")
    file(WRITE "${mingw_specs_file}" "${mingw_specs}")
    set(CMAKE_CXX_FLAGS_INIT "-specs=\"${mingw_specs_file}\" -D_UCRT")
    set(CMAKE_C_FLAGS_INIT "-specs=\"${mingw_specs_file}\" -D_UCRT")
    set(mingw_link_flags "-Wl,--defsym=_setjmp=__intrinsic_setjmp")
endif()

# Linked statically, so that a program runs on any Windows (and under wine)
# without the compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static ${mingw_link_flags}")

find_program(mingw_flock flock)
if(NOT mingw_flock)
    message(FATAL_ERROR "flock not found: install the Debian package util-linux")
endif()
# wine's programs share a server, which the runner starts for a test run
# and ends after it (--session-start, --session-end).
set(FIND_MINIMUM_EMULATOR_SESSION ON)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86")
    # The source tree's build/fetched/, where .ci/fetch-wine-i386 puts them.
    get_filename_component(mingw_source_dir "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
    set(mingw_wine_dlls "${mingw_source_dir}/build/fetched/wine-i386/i386-windows")
    if(NOT EXISTS "${mingw_wine_dlls}/kernel32.dll")
        message(FATAL_ERROR "wine's 32-bit DLLs are not in ${mingw_wine_dlls}: run .ci/fetch-wine-i386")
    endif()
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "env;WINEDLLPATH=${mingw_wine_dlls};sh;${CMAKE_CURRENT_LIST_DIR}/../runners/wine-run.sh;${CMAKE_BINARY_DIR}/wine-prefix")
else()
    set(CMAKE_CROSSCOMPILING_EMULATOR "sh;${CMAKE_CURRENT_LIST_DIR}/../runners/wine-run.sh;${CMAKE_BINARY_DIR}/wine-prefix")
endif()
