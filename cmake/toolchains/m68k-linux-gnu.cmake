# Motorola 68k: long double is the Motorola 96-bit extended format (64-bit
# significand), big-endian, and with FLT_EVAL_METHOD 2 doubles too are
# evaluated in excess precision, as on x87.
set(cross_triple m68k-linux-gnu)
set(cross_processor m68k)
set(cross_qemu m68k)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
