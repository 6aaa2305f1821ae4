# 64-bit MIPS, little-endian, n64 ABI: long double is IEEE binary128.
set(cross_triple mips64el-linux-gnuabi64)
set(cross_processor mips64el)
set(cross_qemu mips64el)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
