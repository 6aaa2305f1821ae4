# WebAssembly for WASI, run in headless Chromium (V8).
set(wasi_browser chromium)
set(wasi_browser_program chromium-headless-shell)
include("${CMAKE_CURRENT_LIST_DIR}/wasm32-wasi-browser.cmake")
