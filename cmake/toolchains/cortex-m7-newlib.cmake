# Cortex-M7 (MPS2 AN500) with newlib, hard float: a double-precision FPU, so
# doubles and long doubles (the same 64-bit format here) in hardware.
set(baremetal_cpu cortex-m7)
set(baremetal_fpu fpv5-d16)
set(baremetal_machine mps2-an500)
set(baremetal_libc newlib)
include("${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake")
