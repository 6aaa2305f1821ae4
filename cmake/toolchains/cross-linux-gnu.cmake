# Shared by the cross toolchain files: Debian's cross compiler for
# `cross_triple`, its sysroot, and the program that runs the target's
# binaries here, so that CTest runs every test through it with no special case.
#
# The including file sets:
#   cross_triple     the GNU triple, as in Debian's g++-<triple> package
#   cross_processor  CMAKE_SYSTEM_PROCESSOR
#   cross_emulator   the command (a list) that runs a target binary, or empty
#                    to use qemu-<cross_qemu> with the sysroot
#   cross_qemu       qemu-user's name for the target
#   cross_compiler   optional: clang to compile with clang++ for the target
#                    instead of Debian's cross g++, with that g++'s headers,
#                    libraries and binutils

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR "${cross_processor}")

# clang uses the cross g++'s C++ library and linker, so it is needed either way.
find_program(cross_gxx "${cross_triple}-g++")
if(NOT cross_gxx)
    message(FATAL_ERROR "${cross_triple}-g++ not found: install the Debian package g++-${cross_triple}")
endif()
if(cross_compiler STREQUAL "clang")
    find_program(cross_clangxx clang++)
    if(NOT cross_clangxx)
        message(FATAL_ERROR "clang++ not found: install the Debian package clang")
    endif()
    set(CMAKE_CXX_COMPILER "${cross_clangxx}")
    set(CMAKE_CXX_COMPILER_TARGET "${cross_triple}")
    # clang takes the GCC installation of the highest version among every
    # one it finds for the target's architecture, and a bare-metal GCC
    # beside this one (gcc-riscv64-unknown-elf's 12.2.0 against the cross
    # g++'s 12) wins, with no C library or libstdc++ for Linux. So it is
    # shown a prefix that holds only the Linux cross g++: links to Debian's
    # directories for it, the same layout as /usr.
    set(cross_gcc_prefix "${CMAKE_BINARY_DIR}/gcc-toolchain")
    file(MAKE_DIRECTORY "${cross_gcc_prefix}/lib/gcc-cross")
    file(CREATE_LINK "/usr/lib/gcc-cross/${cross_triple}" "${cross_gcc_prefix}/lib/gcc-cross/${cross_triple}" SYMBOLIC)
    file(CREATE_LINK "/usr/${cross_triple}" "${cross_gcc_prefix}/${cross_triple}" SYMBOLIC)
    set(CMAKE_CXX_COMPILER_EXTERNAL_TOOLCHAIN "${cross_gcc_prefix}")
else()
    set(CMAKE_CXX_COMPILER "${cross_gxx}")
endif()

set(cross_sysroot "/usr/${cross_triple}")
set(CMAKE_FIND_ROOT_PATH "${cross_sysroot}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT cross_emulator)
    find_program(cross_qemu_path "qemu-${cross_qemu}")
    if(NOT cross_qemu_path)
        message(FATAL_ERROR "qemu-${cross_qemu} not found: install the Debian package qemu-user")
    endif()
    # -L: the target's dynamic loader and libraries come from the sysroot.
    set(cross_emulator "${cross_qemu_path};-L;${cross_sysroot}")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${cross_emulator}")
