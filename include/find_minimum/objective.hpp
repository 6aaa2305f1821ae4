#pragma once

#include <find_minimum/detail/requirements.hpp>
#if FIND_MINIMUM_REQUIREMENTS_MET

#include <cfloat>

namespace minimiser {

// The function being minimised, f(x, y, z) = x^2 + y^2 + 2z^2 - xy, a
// positive-definite quadratic form whose only minimum is the origin, with
// every operation in Real: the one place its sequence of operations is
// written. Real is constructible from double and has +, - and *; each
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

#if LDBL_MANT_DIG == 106
// IBM double-double has no hardware addition: each + is a call of libgcc's
// __gcc_qadd, whose result depends on which operand comes first, and a
// compiler picks the order anew wherever it inlines the function. Inlined
// into each line search, one point could then have two values, and a walk
// could find f(p) > f(p). Out of line, every caller meets the same code, and
// GCC is kept from cloning or folding it per call site.
#if defined(__GNUC__) && !defined(__clang__)
#define FIND_MINIMUM_ONE_COPY [[gnu::noinline, gnu::noipa]]
#else
#define FIND_MINIMUM_ONE_COPY [[gnu::noinline]]
#endif
#else
#define FIND_MINIMUM_ONE_COPY
#endif

// The objective as the program computes it: the arguments widened to long
// double, every operation rounded to long double, and the result kept in
// it. Callers compare its values at this precision, never rounded to
// double.
//
// Defined here, inline, so that every build inlines it into the search's
// walk: the run's cost must not depend on link-time optimisation reaching
// across translation units. (Where long double is IBM double-double it is
// one out-of-line copy instead; see above.)
FIND_MINIMUM_ONE_COPY inline long double objective(double x, double y, double z)
{
    return objective_in<long double>(static_cast<long double>(x), static_cast<long double>(y),
                                     static_cast<long double>(z));
}

#undef FIND_MINIMUM_ONE_COPY

} // namespace minimiser

#endif
