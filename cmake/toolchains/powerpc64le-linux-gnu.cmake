# 64-bit POWER, little-endian: long double is IBM double-double.
set(cross_triple powerpc64le-linux-gnu)
set(cross_processor ppc64le)
set(cross_qemu ppc64le)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
