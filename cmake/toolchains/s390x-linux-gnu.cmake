# IBM Z: long double is IEEE binary128, big-endian.
set(cross_triple s390x-linux-gnu)
set(cross_processor s390x)
set(cross_qemu s390x)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
