#pragma once

// The floating-point environment the search runs in, measured by its own
// arithmetic: the precision long double really rounds to, and the rounding
// direction. The search's line is defined in round to nearest at long
// double's full precision; these say whether that is what this machine
// gives, whatever its fenv.h or control words claim.

#include <find_minimum/detail/requirements.hpp>

#if FIND_MINIMUM_REQUIREMENTS_MET

#include <cfloat>

FIND_MINIMUM_BEGIN_NAMESPACE

enum class rounding_direction { to_nearest, downward, upward, toward_zero, unknown };

// "to nearest", "downward", "upward", "toward zero", "unknown".
inline const char* rounding_direction_name(rounding_direction r)
{
    switch (r) {
    case rounding_direction::to_nearest:
        return "to nearest";
    case rounding_direction::downward:
        return "downward";
    case rounding_direction::upward:
        return "upward";
    case rounding_direction::toward_zero:
        return "toward zero";
    case rounding_direction::unknown:
        break;
    }
    return "unknown";
}

namespace detail {

// The direction `Real` arithmetic rounds in, from three sums whose exact
// values lie an eighth of an ulp from a representable number: 1 + e, 1 - e
// and -1 - e. Through volatile objects, so that nothing is worked out at
// compile time in the compiler's assumed direction.
template <class Real>
rounding_direction measured_rounding_of(Real eighth_of_an_ulp)
{
    const volatile Real one = 1;
    const volatile Real e = eighth_of_an_ulp;
    const volatile Real up = one + e;
    const volatile Real down = one - e;
    const volatile Real below = -one - e;
    const bool rounded_up = up > one;
    const bool rounded_down = down < one;
    const bool away_below = below < -one;
    if (!rounded_up && !rounded_down && !away_below) {
        return rounding_direction::to_nearest;
    }
    if (rounded_up && !rounded_down) {
        return rounding_direction::upward;
    }
    if (!rounded_up && rounded_down) {
        return away_below ? rounding_direction::downward : rounding_direction::toward_zero;
    }
    return rounding_direction::unknown;
}

} // namespace detail

// The rounding direction of this machine's arithmetic now: double's, and
// long double's where it is a format of its own (its x87 unit has a
// control word of its own); the first that is not to nearest.
inline rounding_direction measured_rounding()
{
    const rounding_direction in_double = detail::measured_rounding_of<double>(DBL_EPSILON / 8);
    if (in_double != rounding_direction::to_nearest || LDBL_MANT_DIG == DBL_MANT_DIG || LDBL_MANT_DIG == 106) {
        // IBM double-double's arithmetic is double's, in libgcc.
        return in_double;
    }
    return detail::measured_rounding_of<long double>(LDBL_EPSILON / 8);
}

// The precision long double arithmetic really rounds to here, measured:
// 1 + 2^-p rounds to 1 (a tie, to even) first at that p. x87's precision
// control can make it 53 or 24 while long double keeps its 64-bit
// significand. Through memory, so that nothing is worked out at compile
// time. IBM double-double holds 1 + 2^-p far beyond its 106 bits: there is
// no one precision to measure, and no precision control either. In round
// to nearest only.
inline int measured_long_double_precision()
{
    if (LDBL_MANT_DIG == 106) {
        return LDBL_MANT_DIG;
    }
    const volatile long double one = 1.0L;
    volatile long double eps = 0.5L;
    int p = 1;
    for (; p < 2 * LDBL_MANT_DIG; ++p) {
        const volatile long double sum = one + eps;
        if (!(sum > one)) {
            break;
        }
        eps = eps / 2.0L;
    }
    return p;
}

// The fewest bits long double arithmetic may round to for the search's
// line to be its format's: the search forms its coordinates in long double
// before rounding them to double, so they need double's 53 bits (and the
// program's own start needs 25 for its decisions, as the margin tool's
// certificate shows).
inline constexpr int least_search_precision = DBL_MANT_DIG;

FIND_MINIMUM_END_NAMESPACE

#endif
