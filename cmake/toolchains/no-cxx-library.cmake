# Shared by the toolchain files of platforms Debian builds no C++ library
# for (musl, picolibc on AArch64 and RISC-V): the g++ compiles with its own
# C++ headers, which were configured for glibc, over another C library, and
# links no C++ library at all. The library, the program and the one-file
# check need nothing of one but what these headers give, and the small
# runtime in cmake/no-cxx-library/ (allocation, and the functions that
# would throw).
#
# The including file sets:
#   no_cxx_compiler   the g++
#   no_cxx_c_include  the C library's header folder
#   no_cxx_libraries  the libraries to link, in place of g++'s (which name
#                     libstdc++ and glibc's libm)
#   no_cxx_reason     why there is no C++ library, as configure says it
# and gets no_cxx_compile_flags and no_cxx_link_flags to use, the runtime
# among FIND_MINIMUM_BOARD_SOURCES, and FIND_MINIMUM_NO_CXX_LIBRARY set.

# The compiler's own C++ header folders, as it searches them.
execute_process(COMMAND "${no_cxx_compiler}" -x c++ -E -v - INPUT_FILE /dev/null OUTPUT_QUIET
                ERROR_VARIABLE no_cxx_search COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "#include <...> search starts here:\n(.*)\nEnd of search list" no_cxx_search "${no_cxx_search}")
string(REPLACE "\n" ";" no_cxx_search "${CMAKE_MATCH_1}")
set(no_cxx_headers)
foreach(directory IN LISTS no_cxx_search)
    string(STRIP "${directory}" directory)
    if(directory MATCHES "/c\\+\\+/")
        list(APPEND no_cxx_headers "${directory}")
    endif()
endforeach()
if(NOT no_cxx_headers)
    message(FATAL_ERROR "${no_cxx_compiler} names no C++ header folder: install its Debian package's libstdc++ headers")
endif()
execute_process(COMMAND "${no_cxx_compiler}" -print-file-name=include OUTPUT_VARIABLE no_cxx_gcc_include
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# The C++ headers reach the C library's through #include_next, which looks
# in the folders after their own: so the stand-ins, then the C library's,
# come after them, and glibc's are left out altogether (-nostdinc). The
# compiler's own folder (stddef.h, stdarg.h) comes last.
set(no_cxx_dir "${CMAKE_CURRENT_LIST_DIR}/../no-cxx-library")
set(no_cxx_compile_flags "-nostdinc")
foreach(directory IN LISTS no_cxx_headers ITEMS "${no_cxx_dir}/include" "${no_cxx_c_include}" "${no_cxx_gcc_include}")
    string(APPEND no_cxx_compile_flags " -isystem ${directory}")
endforeach()
# No C++ library, so no exceptions, run-time types or thread-safe statics
# (one thread each, and nothing to unwind), and no extern templates.
string(APPEND no_cxx_compile_flags " -include ${no_cxx_dir}/include/no-extern-templates.h"
       " -fno-exceptions -fno-rtti -fno-threadsafe-statics")
# g++'s default libraries would be libstdc++ and glibc's libm.
set(no_cxx_link_flags "-nodefaultlibs")
list(JOIN no_cxx_libraries " " no_cxx_libraries)
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "-Wl,--start-group ${no_cxx_libraries} -Wl,--end-group")

list(APPEND FIND_MINIMUM_BOARD_SOURCES "${no_cxx_dir}/runtime.cpp")
set(FIND_MINIMUM_NO_CXX_LIBRARY "${no_cxx_reason}" CACHE STRING "Why this platform has no C++ standard library" FORCE)
