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
// reaches are formed in long double (or a type the caller names) and
// rounded to double.

#include <find_minimum/detail/requirements.hpp>
#if FIND_MINIMUM_REQUIREMENTS_MET

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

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

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif
// Equal coordinates, as doubles compare: 0.0 equals -0.0, and a NaN equals
// nothing.
inline bool operator==(const search_point& a, const search_point& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

inline bool operator!=(const search_point& a, const search_point& b)
{
    return !(a == b);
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

enum class search_status {
    complete,         // all 1000 sweeps ran
    step_limit,       // the next step was beyond the step limit: the search stopped there, mid-walk
    start_not_finite, // a coordinate of the start is infinite or NaN: nothing was evaluated
};

inline const char* status_name(search_status s)
{
    switch (s) {
    case search_status::complete:
        return "complete";
    case search_status::step_limit:
        return "step limit";
    case search_status::start_not_finite:
        return "start not finite";
    }
    return "?";
}

// One flag a coordinate.
struct axis_flags {
    bool x;
    bool y;
    bool z;
};

inline bool operator==(const axis_flags& a, const axis_flags& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline bool operator!=(const axis_flags& a, const axis_flags& b)
{
    return !(a == b);
}

// What a search did. Value is the objective's own result type (long double
// for the program's).
template <class Value>
struct search_result {
    search_point point;        // where it stopped
    Value value;               // the objective there, as the search last computed it; NaN if nothing was
    std::uint64_t evaluations; // calls of the objective
    std::uint64_t steps;       // steps taken, in either direction
    search_status status;
    // Whether one step either way changes each coordinate of `point`. Where
    // it does not (from about 3.4e12 out, a step is below half a unit in the
    // last place of the coordinate), no objective could have moved that
    // coordinate, so a complete search that stayed there has not converged
    // along it: it could not move.
    axis_flags step_resolves;
};

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif
// Every member equal, the point and the value as their types compare.
template <class Value>
bool operator==(const search_result<Value>& a, const search_result<Value>& b)
{
    return a.point == b.point && a.value == b.value && a.evaluations == b.evaluations && a.steps == b.steps &&
           a.status == b.status && a.step_resolves == b.step_resolves;
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

template <class Value>
bool operator!=(const search_result<Value>& a, const search_result<Value>& b)
{
    return !(a == b);
}

// ---- What an observer is told, in the order the search decides it.

enum class comparison_kind { probe, walk };

// Each comparison of two objective values, as the search makes it: the
// probe, F+ at one step above against F- at one step below, whose outcome
// (F+ >= F-) sends the walk toward -1; then each walk attempt, the value at
// the current trial point against the value one step on, whose outcome
// (strictly greater) is a step taken, unless the step would leave the
// coordinate where it is or go beyond the step limit.
template <class Value>
struct comparison_event {
    int sweep; // from 1
    axis along;
    comparison_kind kind;
    std::uint64_t attempt; // walk attempts from 1; 0 for the probe
    search_point first_at;
    search_point second_at;
    Value first;
    Value second;
    bool outcome;
};

// After each line search.
struct line_search_event {
    int sweep; // from 1
    axis along;
    search_point point;  // the current point, that coordinate updated
    int direction;       // -1 or +1, as the probe chose
    std::uint64_t steps; // taken in that direction
};

inline bool operator==(const line_search_event& a, const line_search_event& b)
{
    return a.sweep == b.sweep && a.along == b.along && a.point == b.point && a.direction == b.direction &&
           a.steps == b.steps;
}

inline bool operator!=(const line_search_event& a, const line_search_event& b)
{
    return !(a == b);
}

// The observer a plain run has: it observes nothing, so the run costs what
// it would without the hook.
struct no_observer {};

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

#undef FIND_MINIMUM_INLINE

} // namespace minimiser

#endif
