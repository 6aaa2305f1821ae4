// What a program needs beyond newlib to run on a Cortex-M core of an MPS2
// board under qemu-system-arm: a vector table, and a reset handler that
// turns the FPU on.
#include <cstdint>

extern "C" {

void _start(); // newlib's semihosting start-up: stack, heap, argv, main, exit
extern std::uint32_t __stack_top;

// The FPU is off at reset, and the first floating-point instruction of a
// hard-float program would fault (and hang: nothing here handles faults).
void reset_handler()
{
#if defined(__ARM_FP)
    volatile std::uint32_t* const cpacr = reinterpret_cast<volatile std::uint32_t*>(0xE000ED88u);
    *cpacr = *cpacr | (0xFu << 20); // CP10 and CP11: full access
    __asm__ volatile("dsb\n\tisb" ::: "memory");
#endif
    _start();
    for (;;) {
    }
}

// A fault has no one to report to: stop, and let the test's timeout say so.
void halt()
{
    for (;;) {
    }
}

using handler = void (*)();
__attribute__((section(".vectors"), used)) const handler vectors[16] = {
    reinterpret_cast<handler>(&__stack_top),
    reset_handler,
    halt,
    halt,
    halt,
    halt,
    halt,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    halt,
    halt,
    nullptr,
    halt,
    halt,
};

} // extern "C"
