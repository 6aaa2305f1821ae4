# Shared by the toolchain files for qemu's "virt" boards with picolibc:
# Debian's Linux cross g++ for the architecture compiles, picolibc's headers
# and libraries replace glibc's, and a qemu system emulator runs each
# program with semihosting (its console, arguments and exit status through
# the debugger interface), so that CTest runs every test through it with no
# special case.
#
# Debian builds no C++ library for these: the C++ headers are the cross
# g++'s own (configured for glibc, so a stand-in <features.h> answers their
# questions of glibc), and the board's small runtime gives what the
# headers call into. The library, the program and the one-file check need
# nothing more.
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
execute_process(COMMAND "${baremetal_cxx}" -dumpversion OUTPUT_VARIABLE baremetal_gcc_version
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${baremetal_cxx}" -print-file-name=include OUTPUT_VARIABLE baremetal_gcc_include
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(baremetal_cxx_include "/usr/${baremetal_triple}/include/c++/${baremetal_gcc_version}")
set(baremetal_board_dir "${CMAKE_CURRENT_LIST_DIR}/../boards")

# The C++ headers name the C library's with #include_next, which finds the
# next directory after their own: so picolibc's must come after them and
# before glibc's, which are left out altogether (-nostdinc). picolibc's
# specs file would put its headers first, so it is named only when linking.
set(baremetal_includes
    "${baremetal_cxx_include}" "${baremetal_cxx_include}/${baremetal_triple}" "${baremetal_cxx_include}/backward"
    "${baremetal_picolibc_dir}/include" "${baremetal_gcc_include}" "${baremetal_board_dir}/no-cxx-library/include")
set(baremetal_compile "${baremetal_flags} -nostdinc")
foreach(directory IN LISTS baremetal_includes)
    string(APPEND baremetal_compile " -isystem ${directory}")
endforeach()
# No C++ library, so no exceptions, run-time types or thread-safe statics:
# one thread, and nothing to unwind.
string(APPEND baremetal_compile " -fno-exceptions -fno-rtti -fno-threadsafe-statics -ftls-model=local-exec")

# picolibc's start-up, linker script and semihosting system calls, with
# the board's memory: 4 MiB of code and read-only data, then 16 MiB of data,
# heap and a 256 KiB stack. A static program (the cross g++ links Linux
# programs as position-independent, against shared libraries), with no
# libstdc++, and no build ID, whose section picolibc's script discards.
math(EXPR baremetal_data "${baremetal_ram} + 0x400000" OUTPUT_FORMAT HEXADECIMAL)
set(baremetal_link
    "--specs=${baremetal_picolibc_dir}/picolibc.specs --oslib=semihost --crt0=semihost -static -no-pie -nostdlib++ -Wl,--build-id=none -Wl,--defsym=__flash=${baremetal_ram} -Wl,--defsym=__flash_size=0x400000 -Wl,--defsym=__ram=${baremetal_data} -Wl,--defsym=__ram_size=0x1000000 -Wl,--defsym=__stack_size=0x40000"
)

# The board's standard streams, its stubs for the system calls nothing here
# has, and the C++ runtime: compiled as a build target of the project's (see
# FIND_MINIMUM_BOARD_SOURCES in the top-level CMakeLists.txt).
set(FIND_MINIMUM_BOARD_SOURCES
    "${baremetal_board_dir}/semihosting/picolibc-streams.cpp" "${baremetal_board_dir}/semihosting/system-stubs.cpp"
    "${baremetal_board_dir}/no-cxx-library/runtime.cpp")
set(FIND_MINIMUM_TEST_C_LIBRARY picolibc CACHE STRING "The C library the tests run on" FORCE)
set(FIND_MINIMUM_NO_CXX_LIBRARY "Debian builds no C++ library for picolibc on ${baremetal_processor}"
    CACHE STRING "Why this platform has no C++ standard library" FORCE)

set(CMAKE_CXX_FLAGS_INIT "${baremetal_compile}")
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
