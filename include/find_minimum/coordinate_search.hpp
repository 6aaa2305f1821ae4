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
// (extended) precision and are compared at it.

#include <find_minimum/detail/requirements.hpp>
#if FIND_MINIMUM_REQUIREMENTS_MET

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace minimiser {

// Fixed parameters: `sweeps` sweeps with the step step_base * g.
inline constexpr double step_base = 0.001;
inline constexpr int sweeps = 1000;

// A step limit that no search reaches: the search's own behaviour, 1000
// sweeps whatever they cost.
inline constexpr std::uint64_t no_step_limit = std::numeric_limits<std::uint64_t>::max();

struct search_point {
    double x;
    double y;
    double z;
};

// Signed steps taken by one sweep's line searches; negative means the -1
// direction.
struct sweep_moves {
    std::int64_t z;
    std::int64_t y;
    std::int64_t x;
};

struct search_result {
    search_point point;                    // where the search stopped
    std::uint64_t evaluations;             // calls of the objective
    std::array<sweep_moves, sweeps> moves; // per sweep, in sweep order
    // The search wanted to take more steps than its limit allowed, so it
    // stopped after exactly that many, mid-walk: `point` is where it was
    // then, and the sweeps after it did not run (their moves are zero).
    bool limit_reached;
};

// Steps taken in all, in either direction.
inline std::int64_t total_steps(const search_result& result)
{
    std::int64_t total = 0;
    for (const sweep_moves& m : result.moves) {
        total += std::llabs(m.z) + std::llabs(m.y) + std::llabs(m.x);
    }
    return total;
}

namespace detail {

// Rounds an extended-precision value to double. Where the compiler evaluates
// in excess precision (x87: FLT_EVAL_METHOD 2) a cast may leave the value in
// an 80-bit register, so it is forced through memory there; every coordinate
// the search passes on must be the double the rounding defines.
inline double to_double(long double value)
{
#if FLT_EVAL_METHOD == 0
    return static_cast<double>(value);
#else
    const volatile double stored = static_cast<double>(value);
    return stored;
#endif
}

// g = (golden_minuend - sqrt(golden_radicand)) * golden_scale.
inline constexpr double golden_radicand = 5.0;
inline constexpr double golden_minuend = 3.0;
inline constexpr double golden_scale = 0.5;

} // namespace detail

// The golden fraction g = (3 - sqrt(5)) / 2, with sqrt(5) rounded to double.
inline double golden_fraction()
{
    using detail::to_double;
    const double root = to_double(static_cast<long double>(std::sqrt(detail::golden_radicand)));
    // 3 - sqrt(5) is exact in any precision (Sterbenz: the operands are within
    // a factor of two) and halving is exact, so g is the same double whether
    // this runs in extended, double or quadruple precision.
    return to_double((static_cast<long double>(detail::golden_minuend) - static_cast<long double>(root)) *
                     static_cast<long double>(detail::golden_scale));
}

// The coordinate a line search moves, in the order a sweep takes them.
enum class axis { z, y, x };

inline const char* axis_name(axis a)
{
    switch (a) {
    case axis::x:
        return "x";
    case axis::y:
        return "y";
    case axis::z:
        return "z";
    }
    return "?";
}

// What an observer of the search is told after each line search.
struct line_search_event {
    int sweep;          // from 1
    axis along;         // the coordinate just searched
    search_point point; // the current point, that coordinate updated
    std::int64_t steps; // signed, as in sweep_moves
};

// The observer a plain run has: it is inlined away, so the run costs what it
// would without the hook.
struct no_observer {
    void operator()(const line_search_event& /*event*/) const noexcept {}
};

namespace detail {

struct line_search_result {
    double end;         // the coordinate's new value
    std::int64_t steps; // signed, as in sweep_moves
    std::uint64_t evaluations;
    bool limit_reached; // a further step was found but not allowed
};

// One line search along a coordinate whose current value is `start`;
// `along(t)` is the objective with that coordinate set to t and the others
// held fixed. Its values are kept in the type it returns (long double for
// the program's objective) and compared at that precision. The step and the
// points it reaches are formed in Extended (long double for the program) and
// rounded to double. If `bounded`, at most `step_limit` steps are taken;
// unbounded, the walk has no test beyond its own, so that a run without a
// limit costs what it always has.
template <bool bounded, class Extended, class Along>
line_search_result line_search(Along along, double start, double g, std::uint64_t step_limit)
{
    using value = std::invoke_result_t<Along&, double>;

    // The step as an extended product; the same for both probes, so formed once.
    const Extended step = Extended(step_base) * Extended(g);

    const value above = along(to_double(Extended(start) + step));
    const value below = along(to_double(Extended(start) - step));
    const double direction = above >= below ? -1.0 : 1.0;

    // (direction * 0.001) * g: the sign flip is exact, so this is +-step.
    const Extended signed_step = Extended(direction * step_base) * Extended(g);

    double trial = start;    // how far the walk has got
    std::uint64_t steps = 0; // steps taken, counted without sign
    std::uint64_t evaluations = 2;
    bool limit_reached = false;
    for (;;) {
        // Both values are evaluated afresh on every attempt: the walk's cost
        // is part of what the search is, and stays 2 per attempt.
        const value here = along(trial);
        const double next = to_double(Extended(trial) + signed_step);
        const value there = along(next);
        evaluations += 2;
        // Strictly lower only: an equal value ends the walk, which is also
        // what ends it when the step is too small to change the coordinate.
        if (!(here > there)) {
            break;
        }
        // Judged after the attempt, so that a limit the search never needs
        // is never reported as reached, even when it is met exactly.
        if constexpr (bounded) {
            if (steps == step_limit) {
                limit_reached = true;
                break;
            }
        }
        trial = next;
        ++steps;
    }
    const auto signed_steps = static_cast<std::int64_t>(steps);
    return {trial, direction < 0.0 ? -signed_steps : signed_steps, evaluations, limit_reached};
}

} // namespace detail

namespace detail {

template <bool bounded, class Extended, class F, class Observer>
search_result search(F f, search_point start, Observer observe, std::uint64_t step_limit)
{
    const double g = golden_fraction();

    // Each sweep's moves are stored once, when it ends, and none is zeroed
    // first: a caller that wants only the point then pays nothing for them.
    search_result result; // NOLINT(cppcoreguidelines-pro-type-member-init): every member is set below
    result.evaluations = 0;
    result.limit_reached = false;
    std::uint64_t steps_left = step_limit;
    double x = start.x;
    double y = start.y;
    double z = start.z;
    int sweep = 1;
    for (; sweep <= sweeps && !result.limit_reached; ++sweep) {
        sweep_moves moved{0, 0, 0};
        const auto account = [&](axis along, const line_search_result& r) {
            (along == axis::z ? moved.z : along == axis::y ? moved.y : moved.x) = r.steps;
            result.evaluations += r.evaluations;
            if constexpr (bounded) {
                steps_left -= static_cast<std::uint64_t>(std::llabs(r.steps));
                result.limit_reached = r.limit_reached;
            }
            observe(line_search_event{
                sweep, along, {x, y, z},
                  r.steps
            });
        };
        // The two fixed coordinates are captured by value, so the compiler can
        // see they do not change during the line search and keep whatever of
        // the objective depends on them alone.
        const auto along_z =
            line_search<bounded, Extended>([&f, x, y](double t) { return f(x, y, t); }, z, g, steps_left);
        z = along_z.end;
        account(axis::z, along_z);
        if (!result.limit_reached) {
            const auto along_y =
                line_search<bounded, Extended>([&f, x, z](double t) { return f(x, t, z); }, y, g, steps_left);
            y = along_y.end;
            account(axis::y, along_y);
        }
        if (!result.limit_reached) {
            const auto along_x =
                line_search<bounded, Extended>([&f, y, z](double t) { return f(t, y, z); }, x, g, steps_left);
            x = along_x.end;
            account(axis::x, along_x);
        }
        result.moves[static_cast<std::size_t>(sweep - 1)] = moved;
    }
    for (; sweep <= sweeps; ++sweep) {
        result.moves[static_cast<std::size_t>(sweep - 1)] = {0, 0, 0};
    }
    result.point = {x, y, z};
    return result;
}

} // namespace detail

// Runs the search from `start` and returns where it ends, how many times it
// called `f`, and what each sweep moved. `f(x, y, z)` must return the
// objective's value, as long double or any type ordered by > and >=; it is
// taken by value like any other function object. `observe` is called after
// every line search, for tools that study the run. The search takes at most
// `step_limit` steps in all: a caller that cannot wait for a far start (a
// step covers 0.00038, so 10^9 away is some 10^12 steps) bounds the work
// and is told in `limit_reached` whether the bound cut the search short.
template <class F, class Observer = no_observer>
search_result coordinate_search(F f, search_point start, Observer observe = {},
                                std::uint64_t step_limit = no_step_limit)
{
    if (step_limit == no_step_limit) {
        return detail::search<false, long double>(f, start, observe, step_limit);
    }
    return detail::search<true, long double>(f, start, observe, step_limit);
}

// The same search with its coordinates' arithmetic (the step 0.001 * g and
// the points it reaches, before each is rounded to double) in Extended
// instead of long double: for tools that replay how another format runs
// it. Extended converts from double, has +, - and *, and a to_double that
// argument-dependent lookup finds.
template <class Extended, class F, class Observer = no_observer>
search_result coordinate_search_in(F f, search_point start, Observer observe = {},
                                   std::uint64_t step_limit = no_step_limit)
{
    if (step_limit == no_step_limit) {
        return detail::search<false, Extended>(f, start, observe, step_limit);
    }
    return detail::search<true, Extended>(f, start, observe, step_limit);
}

} // namespace minimiser

#endif
