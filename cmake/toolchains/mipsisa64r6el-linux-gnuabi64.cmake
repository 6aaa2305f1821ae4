# 64-bit MIPS release 6, little-endian, n64 ABI: long double is IEEE
# binary128. qemu-mips64el takes the R6 processor from the ELF header's
# flags, so it needs no -cpu.
set(cross_triple mipsisa64r6el-linux-gnuabi64)
set(cross_processor mipsisa64r6el)
set(cross_qemu mips64el)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
