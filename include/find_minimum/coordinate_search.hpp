#pragma once

// Cyclic coordinate search with a fixed step.
//
// Each sweep runs a line search along z, then y, then x, each seeing the
// coordinates the earlier ones have just moved. A line search probes one step
// either side of the current value to choose a direction (a tie picks -1),
// then walks in that direction for as long as a step strictly lowers the
// objective. The step is 0.001 * g, with g = (3 - sqrt(5)) / 2 the golden
// fraction; there are always exactly 1000 sweeps, with no convergence test,
// so the cost does not depend on when the point stops moving.
//
// Coordinates are doubles; objective values stay in the callable's own
// (extended) precision and are compared at it. The step and the points it
// reaches are formed in long double (or, through <find_minimum/replay.hpp>,
// a type the caller names) and rounded to double.

#include <find_minimum/detail/requirements.hpp>
#if FIND_MINIMUM_REQUIREMENTS_MET

#include <find_minimum/detail/search.hpp>
#include <find_minimum/search_result.hpp>

#include <cstdint>

FIND_MINIMUM_BEGIN_NAMESPACE

// Runs the search from `start` and returns where it ends, the objective's
// value there, the evaluations and steps, and how it ended. `f(x, y, z)`
// must return the objective's value, as long double or any type ordered by >
// and >=; it is taken by value like any other function object (a move-only
// one too), and called 4 + 2 s times per line search of s steps: 12,000 + 2
// s in all for a complete search. A start with a coordinate that is not
// finite is not searched.
//
// `observe`, for tools that study the run, is called with each comparison
// the search makes (a comparison_event) and after each line search (a
// line_search_event), whichever of the two it takes. The search takes at
// most `step_limit` steps in all: a caller that cannot wait for a far start
// (a step covers 0.00038, so 10^9 away is some 10^12 steps) bounds the work
// and is told in `status` whether the bound cut the search short.
template <class F>
search_result<detail::value_of<F>> coordinate_search(F f, search_point start)
{
    no_observer none;
    return detail::run<long double>(f, start, none, no_step_limit);
}

template <class F>
search_result<detail::value_of<F>> coordinate_search(F f, search_point start, std::uint64_t step_limit)
{
    no_observer none;
    return detail::run<long double>(f, start, none, step_limit);
}

template <class F, class Observer, std::enable_if_t<!detail::is_step_limit<Observer>, int> = 0>
search_result<detail::value_of<F>> coordinate_search(F f, search_point start, Observer observe,
                                                     std::uint64_t step_limit = no_step_limit)
{
    return detail::run<long double>(f, start, observe, step_limit);
}

FIND_MINIMUM_END_NAMESPACE

#endif
