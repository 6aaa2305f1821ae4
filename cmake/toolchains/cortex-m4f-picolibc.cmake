# Cortex-M4F (MPS2 AN386) with picolibc, hard float: a single-precision
# FPU, so floats in hardware and doubles and long doubles (the same 64-bit
# format here) in software.
set(baremetal_cpu cortex-m4)
set(baremetal_fpu fpv4-sp-d16)
set(baremetal_machine mps2-an386)
set(baremetal_libc picolibc)
include("${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake")
