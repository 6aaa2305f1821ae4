# WebAssembly for WASI, run in Firefox ESR, headless (SpiderMonkey).
set(wasi_browser firefox)
set(wasi_browser_program firefox-esr)
include("${CMAKE_CURRENT_LIST_DIR}/wasm32-wasi-browser.cmake")
