# 32-bit MIPS, big-endian: long double is double.
set(cross_triple mips-linux-gnu)
set(cross_processor mips)
set(cross_qemu mips)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
