# 32-bit Arm, soft-float ABI (Debian's armel, ARMv5): no FPU, so doubles and
# long doubles (the same 64-bit format here) in software.
set(cross_triple arm-linux-gnueabi)
set(cross_processor arm)
set(cross_qemu arm)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
