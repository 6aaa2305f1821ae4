# Shared by the bare-metal toolchain files: Debian's arm-none-eabi GCC for a
# Cortex-M core of an MPS2 board, with newlib or picolibc, and
# qemu-system-arm to run each program with semihosting (its console, its
# arguments and its exit status through the debugger interface), so that
# CTest runs every test through it with no special case.
#
# The including file sets:
#   baremetal_cpu      -mcpu: cortex-m3, cortex-m4 or cortex-m7
#   baremetal_fpu      -mfpu for a hard-float build, or empty for soft float
#   baremetal_machine  qemu's machine: mps2-an385 (M3), -an386 (M4), -an500 (M7)
#   baremetal_libc     newlib or picolibc

set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

find_program(baremetal_cxx arm-none-eabi-g++)
find_program(baremetal_cc arm-none-eabi-gcc)
if(NOT baremetal_cxx OR NOT baremetal_cc)
    message(FATAL_ERROR "arm-none-eabi-g++ not found: install the Debian package gcc-arm-none-eabi")
endif()
set(CMAKE_CXX_COMPILER "${baremetal_cxx}")
# GoogleTest's project enables C as well.
set(CMAKE_C_COMPILER "${baremetal_cc}")

set(baremetal_flags "-mcpu=${baremetal_cpu} -mthumb")
if(baremetal_fpu)
    string(APPEND baremetal_flags " -mfpu=${baremetal_fpu} -mfloat-abi=hard")
else()
    string(APPEND baremetal_flags " -mfloat-abi=soft")
endif()

set(baremetal_dir "${CMAKE_CURRENT_LIST_DIR}/../boards")
if(baremetal_libc STREQUAL "newlib")
    if(NOT EXISTS /usr/lib/arm-none-eabi/lib/librdimon.a OR NOT EXISTS /usr/lib/arm-none-eabi/lib/libstdc++.a)
        message(FATAL_ERROR "newlib for arm-none-eabi not found: install the Debian packages libnewlib-arm-none-eabi and libstdc++-arm-none-eabi-newlib")
    endif()
    # rdimon: newlib's semihosting start-up and system calls; its start-up
    # takes the arguments from qemu. The board's vector table and reset
    # handler are the project's own, with its memory map.
    set(baremetal_libc_flags "--specs=rdimon.specs")
    set(baremetal_link "-T ${baremetal_dir}/mps2/mps2.ld")
    set(baremetal_board "${baremetal_dir}/mps2/newlib-board.cpp")
elseif(baremetal_libc STREQUAL "picolibc")
    if(NOT EXISTS /usr/lib/picolibc/arm-none-eabi/picolibcpp.specs OR NOT EXISTS /usr/lib/picolibc/arm-none-eabi/lib/libstdc++.a)
        message(FATAL_ERROR "picolibc for arm-none-eabi not found: install the Debian packages picolibc-arm-none-eabi and libstdc++-arm-none-eabi-picolibc")
    endif()
    # picolibc brings its own vector table, reset code (which turns the FPU
    # on) and linker script, given the board's memory; its semihosting
    # start-up takes the arguments from qemu.
    set(baremetal_libc_flags "--specs=picolibcpp.specs")
    set(baremetal_board "${baremetal_dir}/semihosting/picolibc-streams.cpp")
    set(baremetal_link "--oslib=semihost --crt0=semihost -Wl,--defsym=__flash=0x0 -Wl,--defsym=__flash_size=0x400000 -Wl,--defsym=__ram=0x20000000 -Wl,--defsym=__ram_size=0x400000 -Wl,--defsym=__stack_size=0x40000")
else()
    message(FATAL_ERROR "baremetal_libc is newlib or picolibc, not '${baremetal_libc}'")
endif()
# Both declare POSIX's fileno and strdup, which GoogleTest uses, only
# outside strict ISO C.
string(APPEND baremetal_flags " ${baremetal_libc_flags} -D_GNU_SOURCE")

# What the board needs beyond the C library: the project compiles it as a
# build target of its own and links it into every program (see
# FIND_MINIMUM_BOARD_SOURCES in the top-level CMakeLists.txt), so that a
# change to it is rebuilt like any other source.
set(FIND_MINIMUM_BOARD_SOURCES "${baremetal_board}" "${baremetal_dir}/semihosting/system-stubs.cpp")
# The test suite's expectations of the C library (its words for a failed
# write, its cut-down printf).
set(FIND_MINIMUM_TEST_C_LIBRARY "${baremetal_libc}" CACHE STRING "The C library the tests run on" FORCE)

set(CMAKE_CXX_FLAGS_INIT "${baremetal_flags}")
set(CMAKE_C_FLAGS_INIT "${baremetal_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${baremetal_link}")
# The compiler checks build a library: a program needs the board to link.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH /usr/lib/arm-none-eabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(baremetal_qemu qemu-system-arm)
if(NOT baremetal_qemu)
    message(FATAL_ERROR "qemu-system-arm not found: install the Debian package qemu-system-arm")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    "sh;${CMAKE_CURRENT_LIST_DIR}/../runners/semihost-run.sh;${baremetal_libc};${baremetal_qemu};-M ${baremetal_machine} -cpu ${baremetal_cpu}")
