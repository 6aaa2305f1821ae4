# 64-bit Windows with the Universal C Runtime in place of msvcrt.dll.
set(mingw_runtime ucrt)
include("${CMAKE_CURRENT_LIST_DIR}/x86_64-w64-mingw32.cmake")
