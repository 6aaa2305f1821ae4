# 64-bit Windows with the Universal C Runtime in place of msvcrt.dll.
set(mingw_runtime ucrt)
set(mingw_triple x86_64-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
