#pragma once

// The floating-point environment the library's own searches and lines are
// made in: round to nearest, whatever the caller has set. The line is
// defined as the search's result in round to nearest, and C's printf
// rounds %f in the current direction too; so for the length of a search
// or of a line's formatting the direction is set to nearest where it is
// not, and the caller's direction is put back after.

#include <find_minimum/environment.hpp>

#include <cfenv>

FIND_MINIMUM_BEGIN_NAMESPACE

namespace detail {

// Set and put back by hand, not by a destructor: nothing the search calls
// throws, and a destructor would have the program link the C++ runtime's
// unwinder for it.
class nearest_rounding {
public:
    // Sets round to nearest where the arithmetic does not round so now.
    // (newlib's fenv.h for soft-float Arm names no direction at all: there,
    // with nothing to set, nothing is.)
    void begin()
    {
#ifdef FE_TONEAREST
        if (measured_rounding() != rounding_direction::to_nearest) {
            saved_ = std::fegetround();
            changed_ = is_direction(saved_) && std::fesetround(FE_TONEAREST) == 0;
        }
#endif
    }
    // Puts the caller's direction back; the exception flags the work raised
    // stay raised, as they would have without it. (The whole environment,
    // fegetenv's, came back wrong under qemu-m68k: its direction stayed
    // to nearest.)
    void end()
    {
#ifdef FE_TONEAREST
        if (changed_) {
            static_cast<void>(std::fesetround(saved_));
            changed_ = false;
        }
#endif
    }

    // Whether the arithmetic now rounds to nearest: where the environment
    // could not be set, it does not.
    static bool in_force()
    {
        return measured_rounding() == rounding_direction::to_nearest;
    }

private:
#ifdef FE_TONEAREST
    // Whether fegetround's value names a direction. Not by its sign, as C
    // has a failure told: SPARC's FE_DOWNWARD is 3 << 30, negative as an int.
    static bool is_direction(int mode)
    {
        bool named = mode == FE_TONEAREST;
#ifdef FE_DOWNWARD
        named = named || mode == FE_DOWNWARD;
#endif
#ifdef FE_UPWARD
        named = named || mode == FE_UPWARD;
#endif
#ifdef FE_TOWARDZERO
        named = named || mode == FE_TOWARDZERO;
#endif
        return named;
    }
#endif

    int saved_ = 0;
    bool changed_ = false;
};

} // namespace detail

FIND_MINIMUM_END_NAMESPACE
