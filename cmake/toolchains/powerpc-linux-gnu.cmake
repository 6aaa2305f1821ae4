# 32-bit POWER, big-endian: long double is IBM double-double.
set(cross_triple powerpc-linux-gnu)
set(cross_processor ppc)
set(cross_qemu ppc)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
