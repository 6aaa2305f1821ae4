# AArch64 (Cortex-A57) on qemu's virt board, bare metal, picolibc: long
# double is IEEE binary128, in software.
set(baremetal_triple aarch64-linux-gnu)
set(baremetal_processor aarch64)
set(baremetal_picolibc aarch64-linux-gnu)
set(baremetal_flags "")
set(baremetal_ram 0x40000000)
set(baremetal_qemu qemu-system-aarch64)
set(baremetal_qemu_package qemu-system-arm)
# No network card: qemu would otherwise give the board one.
set(baremetal_machine "-M virt -cpu cortex-a57 -nic none")
include("${CMAKE_CURRENT_LIST_DIR}/picolibc-virt.cmake")
