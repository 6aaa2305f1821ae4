# PA-RISC: long double is double, big-endian.
set(cross_triple hppa-linux-gnu)
set(cross_processor hppa)
set(cross_qemu hppa)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
