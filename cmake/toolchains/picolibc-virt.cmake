# Shared by the toolchain files for qemu's "virt" boards with picolibc:
# Debian's Linux cross g++ for the architecture compiles, picolibc's headers
# and libraries replace glibc's, and a qemu system emulator runs each
# program with semihosting (its console, arguments and exit status through
# the debugger interface), so that CTest runs every test through it with no
# special case.
#
# Debian builds no C++ library for these: see no-cxx-library.cmake.
#
# The including file sets:
#   baremetal_triple     the GNU triple of Debian's g++-<triple> package
#   baremetal_processor  CMAKE_SYSTEM_PROCESSOR
#   baremetal_picolibc   picolibc's name for the target, as in its package
#                        picolibc-<name>
#   baremetal_flags      the target's own compiler flags, or empty
#   baremetal_ram        where the board's RAM starts: code, data, heap and
#                        stack are all there, loaded by qemu
#   baremetal_qemu       qemu's system emulator for the architecture
#   baremetal_qemu_package  the Debian package that holds it
#   baremetal_machine    qemu's options that name the machine, in one string

set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR "${baremetal_processor}")

find_program(baremetal_cxx "${baremetal_triple}-g++")
if(NOT baremetal_cxx)
    message(FATAL_ERROR "${baremetal_triple}-g++ not found: install the Debian package g++-${baremetal_triple}")
endif()
set(CMAKE_CXX_COMPILER "${baremetal_cxx}")

set(baremetal_picolibc_dir "/usr/lib/picolibc/${baremetal_picolibc}")
if(NOT EXISTS "${baremetal_picolibc_dir}/picolibc.specs")
    message(FATAL_ERROR "picolibc for ${baremetal_picolibc} not found: install the Debian package picolibc-${baremetal_picolibc}")
endif()
set(baremetal_board_dir "${CMAKE_CURRENT_LIST_DIR}/../boards")

# The board's standard streams and its stubs for the system calls nothing
# here has: compiled as a build target of the project's (see
# FIND_MINIMUM_BOARD_SOURCES in the top-level CMakeLists.txt), and the C++
# runtime with them.
set(FIND_MINIMUM_BOARD_SOURCES "${baremetal_board_dir}/semihosting/picolibc-streams.cpp"
    "${baremetal_board_dir}/semihosting/system-stubs.cpp")
set(FIND_MINIMUM_TEST_C_LIBRARY picolibc CACHE STRING "The C library the tests run on" FORCE)

# picolibc's specs file would put its headers before the C++ library's, so
# it is named only when linking; its libraries are named here, in place of
# g++'s own.
set(no_cxx_compiler "${baremetal_cxx}")
set(no_cxx_c_include "${baremetal_picolibc_dir}/include")
set(no_cxx_libraries -lgcc -lc -lsemihost)
set(no_cxx_reason "Debian builds no C++ library for picolibc on ${baremetal_processor}")
include("${CMAKE_CURRENT_LIST_DIR}/no-cxx-library.cmake")

# picolibc's start-up, linker script and semihosting system calls, with
# the board's memory: 4 MiB of code and read-only data, then 16 MiB of data,
# heap and a 256 KiB stack. A static program (the cross g++ links Linux
# programs as position-independent, against shared libraries), with no
# build ID, whose section picolibc's script discards.
math(EXPR baremetal_data "${baremetal_ram} + 0x400000" OUTPUT_FORMAT HEXADECIMAL)
set(baremetal_link
    "${no_cxx_link_flags} --specs=${baremetal_picolibc_dir}/picolibc.specs --crt0=semihost -static -no-pie -Wl,--build-id=none -Wl,--defsym=__flash=${baremetal_ram} -Wl,--defsym=__flash_size=0x400000 -Wl,--defsym=__ram=${baremetal_data} -Wl,--defsym=__ram_size=0x1000000 -Wl,--defsym=__stack_size=0x40000"
)

set(CMAKE_CXX_FLAGS_INIT "${baremetal_flags} ${no_cxx_compile_flags} -ftls-model=local-exec")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${baremetal_link}")
# The compiler checks build a library: a program needs the board to link.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH "${baremetal_picolibc_dir}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(baremetal_qemu_path "${baremetal_qemu}")
if(NOT baremetal_qemu_path)
    message(FATAL_ERROR "${baremetal_qemu} not found: install the Debian package ${baremetal_qemu_package}")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    "sh;${CMAKE_CURRENT_LIST_DIR}/../runners/semihost-run.sh;picolibc;${baremetal_qemu_path};${baremetal_machine}")
