# The powerpc64le-linux-gnu target, compiled by clang++ instead of g++.
set(cross_compiler clang)
include("${CMAKE_CURRENT_LIST_DIR}/../powerpc64le-linux-gnu.cmake")
