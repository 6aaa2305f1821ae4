# 64-bit Windows, compiled by clang++ instead of MinGW-w64's g++.
set(mingw_compiler clang)
include("${CMAKE_CURRENT_LIST_DIR}/../x86_64-w64-mingw32.cmake")
