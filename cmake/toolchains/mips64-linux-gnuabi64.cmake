# 64-bit MIPS (n64), big-endian: long double is IEEE binary128.
set(cross_triple mips64-linux-gnuabi64)
set(cross_processor mips64)
set(cross_qemu mips64)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
