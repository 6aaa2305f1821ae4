# 64-bit RISC-V: long double is IEEE binary128.
set(cross_triple riscv64-linux-gnu)
set(cross_processor riscv64)
set(cross_qemu riscv64)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
