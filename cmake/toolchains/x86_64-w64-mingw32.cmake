# 64-bit Windows: see mingw-w64.cmake.
set(mingw_triple x86_64-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
