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

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

// The project's namespace for the search's helpers, constants and types; the
// program's own entry points, objective and find_minimum, are global.
namespace minimiser {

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

// Fixed parameters: `sweeps` sweeps with the step step_base * g, where
// g = (golden_minuend - sqrt(golden_radicand)) * golden_scale.
inline constexpr double step_base = 0.001;
inline constexpr int sweeps = 1000;
inline constexpr double golden_radicand = 5.0;
inline constexpr double golden_minuend = 3.0;
inline constexpr double golden_scale = 0.5;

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
    search_point point;                    // where the last sweep left it
    std::uint64_t evaluations;             // calls of the objective
    std::array<sweep_moves, sweeps> moves; // per sweep, in sweep order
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

struct line_search_result {
    double end;         // the coordinate's new value
    std::int64_t steps; // signed, as in sweep_moves
    std::uint64_t evaluations;
};

// The golden fraction g = (3 - sqrt(5)) / 2, with sqrt(5) rounded to double.
inline double golden_fraction()
{
    const double root = to_double(static_cast<long double>(std::sqrt(golden_radicand)));
    // 3 - sqrt(5) is exact in any precision (Sterbenz: the operands are within
    // a factor of two) and halving is exact, so g is the same double whether
    // this runs in extended, double or quadruple precision.
    return to_double((static_cast<long double>(golden_minuend) - static_cast<long double>(root)) *
                     static_cast<long double>(golden_scale));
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

// Spelled as a call so that the search's three reports each read as one line.
inline line_search_event event(int sweep, axis along, search_point point, std::int64_t steps)
{
    return {sweep, along, point, steps};
}

// The observer a plain run has: it is inlined away, so the run costs what it
// would without the hook.
struct no_observer {
    void operator()(const line_search_event& /*event*/) const noexcept {}
};

// One line search along a coordinate whose current value is `start`;
// `along(t)` is the objective with that coordinate set to t and the others
// held fixed. Its values are kept in the type it returns (long double for
// the program's objective) and compared at that precision.
template <class Along>
line_search_result line_search(Along along, double start, double g)
{
    using value = std::invoke_result_t<Along&, double>;

    // The step as an extended product; the same for both probes, so formed once.
    const long double step = static_cast<long double>(step_base) * static_cast<long double>(g);

    const value above = along(to_double(static_cast<long double>(start) + step));
    const value below = along(to_double(static_cast<long double>(start) - step));
    const double direction = above >= below ? -1.0 : 1.0;

    // (direction * 0.001) * g: the sign flip is exact, so this is +-step.
    const long double signed_step = static_cast<long double>(direction * step_base) * static_cast<long double>(g);

    double trial = start;   // how far the walk has got
    std::int64_t steps = 0; // steps taken, counted without sign
    std::uint64_t evaluations = 2;
    for (;;) {
        // Both values are evaluated afresh on every attempt: the walk's cost
        // is part of what the search is, and stays 2 per attempt.
        const value here = along(trial);
        const double next = to_double(static_cast<long double>(trial) + signed_step);
        const value there = along(next);
        evaluations += 2;
        // Strictly lower only: an equal value ends the walk, which is also
        // what ends it when the step is too small to change the coordinate.
        if (!(here > there)) {
            break;
        }
        trial = next;
        ++steps;
    }
    return {trial, direction < 0.0 ? -steps : steps, evaluations};
}

// Runs the full search from `start` and returns where it ends, how many
// times it called `f`, and what each sweep moved. `f(x, y, z)` must return
// the objective's value, as long double or any type ordered by > and >=; it
// is taken by value like any other function object. `observe` is called
// after every line search, for tools that study the run.
template <class F, class Observer = no_observer>
search_result coordinate_search(F f, search_point start, Observer observe = {})
{
    const double g = golden_fraction();

    search_result result{start, 0, {}};
    double x = start.x;
    double y = start.y;
    double z = start.z;
    for (int sweep = 1; sweep <= sweeps; ++sweep) {
        // The two fixed coordinates are captured by value, so the compiler can
        // see they do not change during the line search and keep whatever of
        // the objective depends on them alone.
        const line_search_result along_z = line_search([&f, x, y](double t) { return f(x, y, t); }, z, g);
        z = along_z.end;
        observe(event(sweep, axis::z, {x, y, z}, along_z.steps));
        const line_search_result along_y = line_search([&f, x, z](double t) { return f(x, t, z); }, y, g);
        y = along_y.end;
        observe(event(sweep, axis::y, {x, y, z}, along_y.steps));
        const line_search_result along_x = line_search([&f, y, z](double t) { return f(t, y, z); }, x, g);
        x = along_x.end;
        observe(event(sweep, axis::x, {x, y, z}, along_x.steps));

        result.moves[static_cast<std::size_t>(sweep - 1)] = {along_z.steps, along_y.steps, along_x.steps};
        result.evaluations += along_z.evaluations + along_y.evaluations + along_x.evaluations;
    }
    result.point = {x, y, z};
    return result;
}

} // namespace minimiser
