# WebAssembly for WASI, built by clang++ with Debian's wasi-libc and libc++
# for wasm32 and linked by lld's wasm-ld; run by Node.js's WASI. long double
# is IEEE binary128, in software.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

find_program(wasi_cxx clang++)
find_program(wasi_cc clang)
if(NOT wasi_cxx OR NOT wasi_cc)
    message(FATAL_ERROR "clang++ not found: install the Debian package clang")
endif()
set(CMAKE_CXX_COMPILER "${wasi_cxx}")
set(CMAKE_C_COMPILER "${wasi_cc}") # GoogleTest's project enables C as well
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)

# The C library, the C++ library and the compiler's runtime for wasm32 each
# come in a package of their own.
file(GLOB wasi_builtins /usr/lib/llvm-*/lib/clang/*/lib/wasi/libclang_rt.builtins-wasm32.a)
foreach(check IN ITEMS "/usr/lib/wasm32-wasi/libc.a;wasi-libc" "/usr/lib/wasm32-wasi/libc++.a;libc++-14-dev-wasm32"
                       "${wasi_builtins};libclang-rt-14-dev-wasm32")
    list(GET check 0 file)
    list(GET check 1 package)
    if(NOT file OR NOT EXISTS "${file}")
        message(FATAL_ERROR "the ${package} library for wasm32 not found: install the Debian package ${package}")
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
set(CMAKE_CROSSCOMPILING_EMULATOR "sh;${CMAKE_CURRENT_LIST_DIR}/../runners/wasi-run.sh")
