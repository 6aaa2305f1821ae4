# The s390x-linux-gnu target, compiled by clang++ instead of g++.
set(cross_compiler clang)
include("${CMAKE_CURRENT_LIST_DIR}/../s390x-linux-gnu.cmake")
