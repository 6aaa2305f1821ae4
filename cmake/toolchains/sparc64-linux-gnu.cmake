# 64-bit SPARC: long double is IEEE binary128, big-endian.
set(cross_triple sparc64-linux-gnu)
set(cross_processor sparc64)
set(cross_qemu sparc64)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
