# 64-bit RISC-V (RV64GC) on qemu's virt board, bare metal, picolibc: long
# double is IEEE binary128, in software. The board's RAM is at 2 GiB, which
# the default code model (addresses within 2 GiB of zero) cannot reach.
set(baremetal_triple riscv64-linux-gnu)
set(baremetal_processor riscv64)
set(baremetal_picolibc riscv64-unknown-elf)
set(baremetal_flags -mcmodel=medany)
set(baremetal_ram 0x80000000)
set(baremetal_qemu qemu-system-riscv64)
set(baremetal_qemu_package qemu-system-misc)
# No firmware: qemu starts the program itself, in machine mode; and no
# network card, which qemu would otherwise give the board.
set(baremetal_machine "-M virt -bios none -nic none")
include("${CMAKE_CURRENT_LIST_DIR}/picolibc-virt.cmake")
