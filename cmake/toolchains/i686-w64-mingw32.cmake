# 32-bit Windows, run by wine64 in its WoW64 mode: see mingw-w64.cmake.
set(mingw_triple i686-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
