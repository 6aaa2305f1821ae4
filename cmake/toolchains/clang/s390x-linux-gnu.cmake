# The s390x-linux-gnu target, compiled by clang++ instead of g++. At its
# default -march clang multiplies two doubles into an extended product with
# MXDBR, which qemu-s390x 7.2 computes wrongly (HACKING.md, "What it has
# caught"); z14's vector unit multiplies with WFMXB instead.
set(cross_compiler clang)
set(CMAKE_CXX_FLAGS_INIT "-march=z14")
include("${CMAKE_CURRENT_LIST_DIR}/../s390x-linux-gnu.cmake")
