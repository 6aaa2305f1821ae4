// Preloaded into a program (LD_PRELOAD), sets the x87 unit to round every
// result to 53 bits before main runs: the state of programs built with
// MSVC's runtime, in which long double keeps its 64-bit significand but its
// arithmetic has double's precision. x86 only.
#include "x87_precision.hpp"

namespace {

[[gnu::constructor]] void round_to_double_precision()
{
    static const testing_support::x87_precision double_precision(0x2u);
}

} // namespace
