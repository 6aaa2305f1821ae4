# Cortex-M3 (MPS2 AN385) with newlib: no FPU, so doubles and long doubles
# (the same 64-bit format here) in software.
set(baremetal_cpu cortex-m3)
set(baremetal_fpu "")
set(baremetal_machine mps2-an385)
set(baremetal_libc newlib)
include("${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake")
