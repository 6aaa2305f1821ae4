# 32-bit Arm, hard float: long double is double.
set(cross_triple arm-linux-gnueabihf)
set(cross_processor armv7l)
set(cross_qemu arm)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
