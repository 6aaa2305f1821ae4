#pragma once

// The coordinate search's loop nest, for <find_minimum/coordinate_search.hpp>
// and <find_minimum/replay.hpp>: nothing here is for a caller to name.

#include <find_minimum/detail/requirements.hpp>
#if FIND_MINIMUM_REQUIREMENTS_MET

#include <find_minimum/search_result.hpp>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

FIND_MINIMUM_BEGIN_NAMESPACE

namespace detail {

// The search's pieces are inlined into one loop nest whatever the
// compiler's size heuristics say: the cost of a run must not hinge on which
// of them a compiler happens to keep out of line, passing the point through
// memory. Not in an unoptimised build, where it would only add unwinding
// code around calls that are not inlined.
#if defined(__GNUC__) && defined(__OPTIMIZE__)
#define FIND_MINIMUM_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER) && !defined(_DEBUG)
#define FIND_MINIMUM_INLINE __forceinline
#else
#define FIND_MINIMUM_INLINE inline
#endif

template <class F>
using value_of = std::invoke_result_t<F&, double, double, double>;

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

// Whether an observer takes an event of this type.
template <class Observer, class Event>
inline constexpr bool observes = std::is_invocable_v<Observer&, const Event&>;

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif
// The same double: the question is whether a rounding changed it.
inline bool unchanged(double before, double after)
{
    return before == after;
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// A Value that says no value was computed: NaN where Value has one.
template <class Value>
Value no_value()
{
    if constexpr (std::numeric_limits<Value>::has_quiet_NaN) {
        return std::numeric_limits<Value>::quiet_NaN();
    } else {
        return Value{};
    }
}

// The objective along one coordinate, the other two held. They are held by
// value, so the compiler can see they do not change during the line search
// and keep whatever of the objective depends on them alone.
template <axis Along, class F>
struct line {
    F& f;
    double p; // x for a search along y or z, else y
    double q; // y for a search along z, else z

    // The line through p along this coordinate.
    static line through(F& f, const search_point& p)
    {
        if constexpr (Along == axis::z) {
            return {f, p.x, p.y};
        } else if constexpr (Along == axis::y) {
            return {f, p.x, p.z};
        } else {
            return {f, p.y, p.z};
        }
    }

    search_point at(double t) const
    {
        if constexpr (Along == axis::z) {
            return {p, q, t};
        } else if constexpr (Along == axis::y) {
            return {p, t, q};
        } else {
            return {t, p, q};
        }
    }

    value_of<F> operator()(double t) const
    {
        if constexpr (Along == axis::z) {
            return f(p, q, t);
        } else if constexpr (Along == axis::y) {
            return f(p, t, q);
        } else {
            return f(t, p, q);
        }
    }
};

template <class Value>
struct line_search_result {
    double end;          // the coordinate's new value
    Value value;         // the objective there
    std::uint64_t steps; // taken, in `direction`
    int direction;
    bool limit_reached; // a further step lowered the objective but was not allowed
};

// The walk of a line search in one direction, known at compile time. The
// step is `signed_step`, formed in Extended; each point it reaches is
// rounded to double. If Bounded, at most `step_limit` steps are taken;
// unbounded, the walk has no test beyond its own.
template <int Direction, bool Bounded, axis Along, class Extended, class F, class Observer>
FIND_MINIMUM_INLINE line_search_result<value_of<F>> walk(const line<Along, F>& along, double start,
                                                         const Extended& signed_step, std::uint64_t step_limit,
                                                         Observer& observe, int sweep)
{
    using value = value_of<F>;
    double trial = start;
    std::uint64_t steps = 0;
    for (;;) {
        // Both values are evaluated afresh on every attempt: the walk's cost
        // is part of what the search is, and stays 2 per attempt.
        const value here = along(trial);
        const double next = to_double(Extended(trial) + signed_step);
        const value there = along(next);
        // Strictly lower only: an equal value ends the walk.
        const bool lower = here > there;
        if constexpr (observes<Observer, comparison_event<value>>) {
            observe(comparison_event<value>{sweep, Along, comparison_kind::walk, steps + 1, along.at(trial),
                                            along.at(next), here, there, lower});
        }
        // A step too small to change the coordinate is no step: with an
        // objective that gives one point two values it could otherwise be
        // counted for ever.
        if (!lower) {
            return {trial, here, steps, Direction, false};
        }
        if (unchanged(trial, next)) {
            return {trial, here, steps, Direction, false};
        }
        if constexpr (Bounded) {
            // Judged after the attempt, so that a limit the search never
            // needs is never reported as reached, even when it is met
            // exactly.
            if (steps == step_limit) {
                return {trial, here, steps, Direction, true};
            }
        }
        trial = next;
        ++steps;
    }
}

// One line search along a coordinate whose current value is `start`.
template <bool Bounded, class Extended, axis Along, class F, class Observer>
FIND_MINIMUM_INLINE line_search_result<value_of<F>> line_search(const line<Along, F>& along, double start, double g,
                                                                std::uint64_t step_limit, Observer& observe, int sweep)
{
    using value = value_of<F>;
    // The step as an extended product; the same for both probes, so formed once.
    const Extended step = Extended(step_base) * Extended(g);
    const double above_at = to_double(Extended(start) + step);
    const double below_at = to_double(Extended(start) - step);
    const value above = along(above_at);
    const value below = along(below_at);
    const bool downward = above >= below;
    if constexpr (observes<Observer, comparison_event<value>>) {
        observe(comparison_event<value>{sweep, Along, comparison_kind::probe, 0, along.at(above_at), along.at(below_at),
                                        above, below, downward});
    }
    // (direction * 0.001) * g, whose sign flip is exact: +-step.
    if (downward) {
        const Extended down = Extended(-step_base) * Extended(g);
        return walk<-1, Bounded>(along, start, down, step_limit, observe, sweep);
    }
    const Extended up = Extended(step_base) * Extended(g);
    return walk<+1, Bounded>(along, start, up, step_limit, observe, sweep);
}

template <class Extended>
bool step_changes(double v, double g)
{
    const Extended step = Extended(step_base) * Extended(g);
    return std::isfinite(v) && !unchanged(v, to_double(Extended(v) + step)) &&
           !unchanged(v, to_double(Extended(v) - step));
}

template <class Extended>
axis_flags step_resolves(const search_point& p, double g)
{
    return {step_changes<Extended>(p.x, g), step_changes<Extended>(p.y, g), step_changes<Extended>(p.z, g)};
}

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

namespace detail {

// What a search has done so far.
template <class Value>
struct tally {
    std::uint64_t steps;
    std::uint64_t line_searches;
    std::uint64_t steps_left; // if bounded
    Value reached;            // the objective at the current point
    bool limit_reached;
};

// One line search of a sweep, along Along, moving that coordinate of `p`.
template <axis Along, bool Bounded, bool KeepValue, class Extended, class F, class Observer>
FIND_MINIMUM_INLINE void search_along(F& f, search_point& p, double g, tally<value_of<F>>& t, Observer& observe,
                                      int sweep)
{
    double& moving = Along == axis::z ? p.z : (Along == axis::y ? p.y : p.x);
    const auto r =
        line_search<Bounded, Extended>(line<Along, F>::through(f, p), moving, g, t.steps_left, observe, sweep);
    moving = r.end;
    t.steps += r.steps;
    ++t.line_searches;
    if constexpr (KeepValue) {
        t.reached = r.value;
    }
    if constexpr (Bounded) {
        t.steps_left -= r.steps;
        t.limit_reached = r.limit_reached;
    }
    if constexpr (observes<Observer, line_search_event>) {
        observe(line_search_event{sweep, Along, p, r.direction, r.steps});
    }
}

// One sweep: a line search along z, then y, then x, each seeing the
// coordinates the earlier ones have just moved. False if the step limit
// stopped it.
template <bool Bounded, bool KeepValue, class Extended, class F, class Observer>
FIND_MINIMUM_INLINE bool sweep_once(F& f, search_point& p, double g, tally<value_of<F>>& t, Observer& observe,
                                    int sweep)
{
    search_along<axis::z, Bounded, KeepValue, Extended>(f, p, g, t, observe, sweep);
    if (Bounded && t.limit_reached) {
        return false;
    }
    search_along<axis::y, Bounded, KeepValue, Extended>(f, p, g, t, observe, sweep);
    if (Bounded && t.limit_reached) {
        return false;
    }
    search_along<axis::x, Bounded, KeepValue, Extended>(f, p, g, t, observe, sweep);
    return !(Bounded && t.limit_reached);
}

template <bool Bounded, class Extended, class F, class Observer>
search_result<value_of<F>> search(F& f, search_point start, Observer& observe, std::uint64_t step_limit)
{
    using value = value_of<F>;
    const double g = golden_fraction();
    if (!(std::isfinite(start.x) && std::isfinite(start.y) && std::isfinite(start.z))) {
        return {start, no_value<value>(), 0, 0, search_status::start_not_finite, step_resolves<Extended>(start, g)};
    }

    search_point p = start;
    tally<value> t{0, 0, step_limit, no_value<value>(), false};
    for (int sweep = 1; sweep <= sweeps && sweep_once<Bounded, true, Extended>(f, p, g, t, observe, sweep); ++sweep) {
    }
    // Every line search costs two probes and two evaluations per attempt,
    // one attempt more than its steps: 4 + 2 s in all.
    return {p,
            t.reached,
            4 * t.line_searches + 2 * t.steps,
            t.steps,
            t.limit_reached ? search_status::step_limit : search_status::complete,
            step_resolves<Extended>(p, g)};
}

template <class Extended, class F, class Observer>
search_result<value_of<F>> run(F& f, search_point start, Observer& observe, std::uint64_t step_limit)
{
    static_assert(std::is_invocable_v<F&, double, double, double>,
                  "the objective must be callable as f(double x, double y, double z)");
    static_assert(std::is_same_v<Observer, no_observer> || observes<Observer, line_search_event> ||
                      observes<Observer, comparison_event<value_of<F>>>,
                  "an observer takes a const line_search_event&, a const comparison_event<Value>&, or both");
    if (step_limit == no_step_limit) {
        return search<false, Extended>(f, start, observe, step_limit);
    }
    return search<true, Extended>(f, start, observe, step_limit);
}

template <class T>
inline constexpr bool is_step_limit = std::is_integral_v<std::remove_cv_t<std::remove_reference_t<T>>>;

} // namespace detail

#undef FIND_MINIMUM_INLINE

FIND_MINIMUM_END_NAMESPACE

#endif
