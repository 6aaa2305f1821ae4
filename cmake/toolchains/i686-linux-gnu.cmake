# 32-bit x86: long double is the x87 80-bit format, and with FLT_EVAL_METHOD 2
# doubles too are evaluated in x87 registers, in excess precision.
set(cross_triple i686-linux-gnu)
set(cross_processor i686)
# An x86-64 kernel runs i686 code itself: the sysroot's own dynamic loader
# starts it, so the tests run on the real x87 unit rather than an emulation.
set(cross_emulator "/usr/i686-linux-gnu/lib/ld-linux.so.2;--library-path;/usr/i686-linux-gnu/lib")
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
