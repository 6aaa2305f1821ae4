# 64-bit Arm: long double is IEEE binary128, in software.
set(cross_triple aarch64-linux-gnu)
set(cross_processor aarch64)
set(cross_qemu aarch64)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
