# Alpha: long double is IEEE binary128. Linked dynamically, as the shared
# file does for every target: under qemu-alpha every static binary crashes,
# even an empty main.
set(cross_triple alpha-linux-gnu)
set(cross_processor alpha)
set(cross_qemu alpha)
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake")
