# 32-bit MIPS, little-endian: long double is double.
set(cross_triple mipsel-linux-gnu)
set(cross_processor mipsel)
set(cross_qemu mipsel)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
