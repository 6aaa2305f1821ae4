#pragma once

// The seam through which tools replay the program's run in another
// arithmetic: the objective's sequence of operations and the search itself,
// each with the arithmetic a type parameter. A caller of the search needs
// neither (<find_minimum/coordinate_search.hpp> and
// <find_minimum/objective.hpp> are the library's own arithmetic); the
// project's margin tool and its predictions use these to show, exactly, what
// every long double format would compute.

#include <find_minimum/detail/requirements.hpp>
#if FIND_MINIMUM_REQUIREMENTS_MET

#include <find_minimum/detail/objective_in.hpp>
#include <find_minimum/detail/search.hpp>
#include <find_minimum/search_result.hpp>

#include <cstdint>

FIND_MINIMUM_BEGIN_NAMESPACE

// The objective with every operation in Real: Real is constructible from
// double and has +, - and *, and each operation's result is whatever Real's
// operation rounds it to. objective(x, y, z) is objective_in<long double> of
// its arguments widened.
using detail::objective_in;

// The same search with its coordinates' arithmetic (the step 0.001 * g and
// the points it reaches, before each is rounded to double) in Extended
// instead of long double: for tools that replay how another format runs
// it. Extended converts from double, has +, - and *, and a to_double that
// argument-dependent lookup finds.
template <class Extended, class F, class Observer = no_observer>
search_result<detail::value_of<F>> coordinate_search_in(F f, search_point start, Observer observe = {},
                                                        std::uint64_t step_limit = no_step_limit)
{
    return detail::run<Extended>(f, start, observe, step_limit);
}

FIND_MINIMUM_END_NAMESPACE

#endif
