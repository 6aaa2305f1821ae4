#pragma once

#include <find_minimum/detail/requirements.hpp>
#if FIND_MINIMUM_REQUIREMENTS_MET

namespace minimiser {

// The function being minimised: f(x, y, z) = x^2 + y^2 + 2z^2 - xy, a
// positive-definite quadratic form whose only minimum is the origin.
//
// The result is a long double and is meant to stay one: callers compare
// objective values at this precision, never rounded to double.
//
// Defined here, inline, so that every build inlines it into the search's
// walk: the run's cost must not depend on link-time optimisation reaching
// across translation units.
inline long double objective(double x, double y, double z)
{
    // Widened first so that every product and sum below is rounded to the
    // extended format, never to double.
    const auto lx = static_cast<long double>(x);
    const auto ly = static_cast<long double>(y);
    const auto lz = static_cast<long double>(z);

    // One operation per statement, in this order: the roundings of this
    // sequence are what the search's comparisons see, so the terms must not
    // be regrouped (and the build keeps the compiler from fusing them).
    const long double xx = lx * lx;
    const long double yy = ly * ly;
    long double sum = xx + yy;
    const long double zz2 = (2.0L * lz) * lz;
    sum = sum + zz2;
    const long double xy = lx * ly;
    return sum - xy;
}

} // namespace minimiser

#endif
