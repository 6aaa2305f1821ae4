# The arm-linux-gnueabihf target, compiled by clang++ instead of g++.
set(cross_compiler clang)
include("${CMAKE_CURRENT_LIST_DIR}/../arm-linux-gnueabihf.cmake")
