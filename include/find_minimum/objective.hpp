#pragma once

#include <find_minimum/detail/requirements.hpp>
#if FIND_MINIMUM_REQUIREMENTS_MET

#include <find_minimum/detail/objective_in.hpp>

#include <cfloat>

FIND_MINIMUM_BEGIN_NAMESPACE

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

// The function being minimised, f(x, y, z) = x^2 + y^2 + 2z^2 - xy, a
// positive-definite quadratic form whose only minimum is the origin, as the
// program computes it: the arguments widened to long double, every operation rounded to long double, and the result
// kept in it. Callers compare its values at this precision, never rounded to double.
//
// Defined here, inline, so that every build inlines it into the search's
// walk: the run's cost must not depend on link-time optimisation reaching
// across translation units. (Where long double is IBM double-double it is
// one out-of-line copy instead; see above.)
FIND_MINIMUM_ONE_COPY inline long double objective(double x, double y, double z)
{
    return detail::objective_in<long double>(static_cast<long double>(x), static_cast<long double>(y),
                                             static_cast<long double>(z));
}

#undef FIND_MINIMUM_ONE_COPY

FIND_MINIMUM_END_NAMESPACE

#endif
