# 32-bit MIPS release 6, little-endian: long double is double. qemu-mipsel
# takes the R6 processor from the ELF header's flags, so it needs no -cpu.
set(cross_triple mipsisa32r6el-linux-gnu)
set(cross_processor mipsisa32r6el)
set(cross_qemu mipsel)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
