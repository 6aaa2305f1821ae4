#pragma once

// What the coordinate search works with and returns: its fixed parameters,
// a point, how a search ended, its result, and the events an observer is
// told. The search itself is <find_minimum/coordinate_search.hpp>.

#include <find_minimum/detail/requirements.hpp>
#if FIND_MINIMUM_REQUIREMENTS_MET

#include <cstdint>
#include <limits>

FIND_MINIMUM_BEGIN_NAMESPACE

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
    // it does not, no objective could have moved that coordinate, so a
    // complete search that stayed there has not converged along it: it could
    // not move. That happens from |v| = 2^42 (about 4.398e12) out: there a
    // double's unit in the last place is 2^(42-52) = 2^-10, and the step,
    // 0.001 * g = 3.8197e-4, is less than half of it (2^-11 = 4.8828e-4), so
    // v + step rounds back to v on the far side. Just below 2^42 the unit is
    // 2^-11, half of it 2.4414e-4 is less than the step, and both steps move
    // the coordinate.
    axis_flags step_resolves;
};

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif
namespace detail {
// Equal as the type compares, or both not a number: two results of the same
// run are the same outcome, NaN coordinates and value included (the start
// that was not finite, the value never computed).
template <class T>
bool same_or_both_nan(const T& a, const T& b)
{
    return a == b || (a != a && b != b);
}
} // namespace detail

// Every member equal, the point's coordinates and the value as their types
// compare, except that NaN equals NaN: a result equals itself.
template <class Value>
bool operator==(const search_result<Value>& a, const search_result<Value>& b)
{
    using detail::same_or_both_nan;
    return same_or_both_nan(a.point.x, b.point.x) && same_or_both_nan(a.point.y, b.point.y) &&
           same_or_both_nan(a.point.z, b.point.z) && same_or_both_nan(a.value, b.value) &&
           a.evaluations == b.evaluations && a.steps == b.steps && a.status == b.status &&
           a.step_resolves == b.step_resolves;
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

FIND_MINIMUM_END_NAMESPACE

#endif
