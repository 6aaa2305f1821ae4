# WebAssembly for WASI, run in WebKitGTK's MiniBrowser (JavaScriptCore),
# which has no headless mode: under an X server of its own, from xvfb-run.
# Debian keeps MiniBrowser in WebKitGTK's library folder, which its
# webkit2gtk-driver package brings.
file(GLOB wasi_browser_minibrowser /usr/lib/*/webkit2gtk-4.1/MiniBrowser)
if(NOT wasi_browser_minibrowser)
    message(FATAL_ERROR "WebKitGTK's MiniBrowser not found: install the Debian package webkit2gtk-driver")
endif()
find_program(wasi_browser_xauth xauth)
if(NOT wasi_browser_xauth)
    message(FATAL_ERROR "xauth not found: install the Debian package xauth")
endif()
set(wasi_browser webkit)
set(wasi_browser_program xvfb-run)
set(wasi_browser_package xvfb)
include("${CMAKE_CURRENT_LIST_DIR}/wasm32-wasi-browser.cmake")
