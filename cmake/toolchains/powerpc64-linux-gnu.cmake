# 64-bit PowerPC, big-endian, ELFv1: long double is IBM double-double.
set(cross_triple powerpc64-linux-gnu)
set(cross_processor ppc64)
set(cross_qemu ppc64)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
