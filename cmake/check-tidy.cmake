# Runs clang-tidy (through run-clang-tidy) on every compilation in a build's
# compile database, and fails on any finding (.clang-tidy makes every one an
# error). It reads the sources without compiling them: run as a build
# compiled, it left a third of that build's time to compiling objects that
# nothing used.
#
#   cmake -D RUN_CLANG_TIDY=... -D BUILD_DIR=... -D HEADER_FILTER=... -P check-tidy.cmake
#
# As many at a time as the build's parallel level (CMAKE_BUILD_PARALLEL_LEVEL),
# else one a core.
foreach(name RUN_CLANG_TIDY BUILD_DIR HEADER_FILTER)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "check-tidy.cmake: ${name} is not given")
    endif()
endforeach()
if(NOT RUN_CLANG_TIDY)
    message(FATAL_ERROR "check-tidy: no run-clang-tidy (Debian's package clang-tidy has it)")
endif()
if(NOT EXISTS "${BUILD_DIR}/compile_commands.json")
    message(FATAL_ERROR "check-tidy: no compile database in ${BUILD_DIR} (configure with CMAKE_EXPORT_COMPILE_COMMANDS=ON)")
endif()
if("$ENV{CMAKE_BUILD_PARALLEL_LEVEL}" MATCHES "^[1-9][0-9]*$")
    set(jobs "$ENV{CMAKE_BUILD_PARALLEL_LEVEL}")
else()
    cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
endif()
# Its output, every command line and clang's count of the warnings it kept
# quiet, is shown when something is found, or clang-tidy could not run.
execute_process(
    COMMAND "${RUN_CLANG_TIDY}" -quiet -j "${jobs}" -p "${BUILD_DIR}" "-header-filter=${HEADER_FILTER}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
)
if(NOT status EQUAL 0)
    message("${output}")
    message(FATAL_ERROR "check-tidy: clang-tidy found something, or could not run (status ${status}): above")
endif()
