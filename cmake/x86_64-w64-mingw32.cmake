# 64-bit Windows, built by Debian's MinGW-w64 cross compiler and run under
# wine64, so that CTest runs every test through it with no special case.
# long double is the x87 80-bit format, as on x86-64 Linux.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(mingw_triple x86_64-w64-mingw32)

# The posix thread model: GoogleTest needs its std::mutex, which the win32
# model's C++ library lacks.
find_program(mingw_cxx "${mingw_triple}-g++-posix")
if(NOT mingw_cxx)
    message(FATAL_ERROR "${mingw_triple}-g++-posix not found: install the Debian package g++-mingw-w64-x86-64")
endif()
set(CMAKE_CXX_COMPILER "${mingw_cxx}")
# GoogleTest's project enables C as well.
find_program(mingw_cc "${mingw_triple}-gcc-posix")
set(CMAKE_C_COMPILER "${mingw_cc}")

set(CMAKE_FIND_ROOT_PATH "/usr/${mingw_triple}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Linked statically, so that a program runs on any Windows (and under wine)
# without the compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(mingw_flock flock)
if(NOT mingw_flock)
    message(FATAL_ERROR "flock not found: install the Debian package util-linux")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "sh;${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wine-prefix")
