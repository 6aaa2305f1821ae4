# The i686-linux-gnu target, compiled by clang++ instead of g++.
set(cross_compiler clang)
include("${CMAKE_CURRENT_LIST_DIR}/../i686-linux-gnu.cmake")
