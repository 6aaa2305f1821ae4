#pragma once

// The objective's sequence of operations, for <find_minimum/objective.hpp>,
// which computes it in long double, and <find_minimum/replay.hpp>, which
// offers it in any arithmetic.

#include <find_minimum/detail/requirements.hpp>
#if FIND_MINIMUM_REQUIREMENTS_MET

FIND_MINIMUM_BEGIN_NAMESPACE
namespace detail {

// f(x, y, z) = x^2 + y^2 + 2z^2 - xy with every operation in Real: the one
// place its sequence of operations is written. Real is constructible from double and has +, - and *; each
// operation's result is whatever Real's operation rounds it to.
//
// One operation per statement, in this order: the roundings of this
// sequence are what the search's comparisons see, so the terms must not be
// regrouped (and the build keeps the compiler from fusing them). The
// constant 2 multiplies z first, then the product multiplies z.
template <class Real>
Real objective_in(const Real& x, const Real& y, const Real& z)
{
    const Real xx = x * x;
    const Real yy = y * y;
    Real sum = xx + yy;
    const Real zz2 = (Real(2.0) * z) * z;
    sum = sum + zz2;
    const Real xy = x * y;
    return sum - xy;
}

} // namespace detail
FIND_MINIMUM_END_NAMESPACE

#endif
