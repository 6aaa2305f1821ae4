# WebAssembly for WASI, built by clang++ with Debian's wasi-libc and libc++
# for wasm32 and linked by lld's wasm-ld; run by Node.js's WASI. long double
# is IEEE binary128, in software.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

foreach(tool IN ITEMS clang++ clang)
    string(MAKE_C_IDENTIFIER "wasi_${tool}" var)
    find_program(${var} "${tool}")
    if(NOT ${var})
        message(FATAL_ERROR "${tool} not found: install the Debian package clang")
    endif()
endforeach()
set(CMAKE_CXX_COMPILER "${wasi_clang__}")
set(CMAKE_C_COMPILER "${wasi_clang}") # GoogleTest's project enables C as well
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
foreach(check IN ITEMS "/usr/lib/wasm32-wasi/libc.a;wasi-libc" "/usr/lib/wasm32-wasi/libc++.a;libc++-14-dev-wasm32"
                       "/usr/lib/llvm-14/lib/clang/14.0.6/lib/wasi/libclang_rt.builtins-wasm32.a;libclang-rt-14-dev-wasm32")
    list(GET check 0 file)
    list(GET check 1 package)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "${file} not found: install the Debian package ${package}")
    endif()
endforeach()
find_program(wasi_ld wasm-ld)
if(NOT wasi_ld)
    message(FATAL_ERROR "wasm-ld not found: install the Debian package lld")
endif()

# No exceptions or threads in WASI preview 1. The stack is 64 KiB unless
# asked; the margin tests need more. printf of a long double is in a library
# of its own, linked so that a test that shows one does not abort.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-z,stack-size=8388608 -lc-printscan-long-double")

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(wasi_node node)
if(NOT wasi_node)
    message(FATAL_ERROR "node not found: install the Debian package nodejs")
endif()
# Node.js's WASI, behind a shell that keeps a closed standard stream closed.
set(CMAKE_CROSSCOMPILING_EMULATOR "sh;${CMAKE_CURRENT_LIST_DIR}/wasi-run.sh")
