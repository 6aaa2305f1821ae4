# WebAssembly for WASI, as cmake/toolchains/wasm32-wasi.cmake builds it, run in a real
# browser instead of Node.js: one browser for a whole test run, each test's
# module in a worker of its own, its standard streams the test's own
# (cmake/runners/browser-run.mjs). Included by a browser's toolchain file, which sets
# wasi_browser (the runner's name for it), wasi_browser_program (its
# command) and, where it is not the command's name, wasi_browser_package
# (its Debian package).
include("${CMAKE_CURRENT_LIST_DIR}/wasm32-wasi.cmake")

if(NOT wasi_browser_package)
    set(wasi_browser_package "${wasi_browser_program}")
endif()
find_program(wasi_browser_path "${wasi_browser_program}")
if(NOT wasi_browser_path)
    message(FATAL_ERROR "${wasi_browser_program} not found: install the Debian package ${wasi_browser_package}")
endif()
if(NOT EXISTS "${CMAKE_CURRENT_LIST_DIR}/../../web/node_modules/@bjorn3/browser_wasi_shim/dist/index.js")
    message(FATAL_ERROR "the WASI layer for browsers not found: install it with npm ci --prefix web")
endif()
# The runner's state (the server's port) is the build tree's.
set(CMAKE_CROSSCOMPILING_EMULATOR "sh;${CMAKE_CURRENT_LIST_DIR}/../runners/wasi-run.sh;--browser;${wasi_browser}"
                                  "${CMAKE_BINARY_DIR}/browser-${wasi_browser}")
