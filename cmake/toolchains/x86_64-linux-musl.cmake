# x86-64 with musl instead of glibc, run natively: x87's 80-bit long
# double, and musl's printf. Debian's musl-tools gives musl and its specs
# file for gcc, and no C++ library (see no-cxx-library.cmake); the programs
# are linked statically, as Debian's musl is meant to be used.
find_program(musl_gxx g++)
if(NOT musl_gxx)
    message(FATAL_ERROR "g++ not found: install the Debian package g++")
endif()
set(musl_specs /usr/lib/x86_64-linux-musl/musl-gcc.specs)
if(NOT EXISTS "${musl_specs}")
    message(FATAL_ERROR "musl for x86-64 not found: install the Debian package musl-tools")
endif()
set(CMAKE_CXX_COMPILER "${musl_gxx}")

# musl's specs file puts its headers before the C++ library's (and leaves
# the C++ library's out), so it is named only when linking.
set(no_cxx_compiler "${musl_gxx}")
set(no_cxx_c_include /usr/include/x86_64-linux-musl)
set(no_cxx_libraries -lgcc -lc)
set(no_cxx_reason "Debian builds no C++ library for musl")
set(FIND_MINIMUM_BOARD_SOURCES)
include("${CMAKE_CURRENT_LIST_DIR}/no-cxx-library.cmake")

set(CMAKE_CXX_FLAGS_INIT "${no_cxx_compile_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${no_cxx_link_flags} -specs=${musl_specs} -static")
set(FIND_MINIMUM_TEST_C_LIBRARY musl CACHE STRING "The C library the tests run on" FORCE)
