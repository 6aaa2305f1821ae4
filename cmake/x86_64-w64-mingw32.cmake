# 64-bit Windows, built by Debian's MinGW-w64 cross compiler and run under
# wine64. long double is the x87 80-bit format, as on x86-64 Linux.
set(mingw_triple x86_64-w64-mingw32)
set(mingw_processor AMD64)
set(mingw_package g++-mingw-w64-x86-64)
include("${CMAKE_CURRENT_LIST_DIR}/cross-windows.cmake")
