#include <find_minimum/find_minimum.hpp>

#include "nearest_rounding.hpp"

#include <find_minimum/coordinate_search.hpp>
#include <find_minimum/objective.hpp>
#include <find_minimum/report.hpp>

namespace {

// A closure rather than the bare function pointer: each call is then a
// direct call of the inline objective, inlined into the walk.
const auto f = [](double x, double y, double z) { return minimiser::objective(x, y, z); };

} // namespace

FIND_MINIMUM_BEGIN_NAMESPACE

namespace {

// The start read after the rounding direction is set: a volatile read the
// compiler cannot move before that call, and every operation of the search
// depends on it.
search_point start_after(const search_point& start)
{
    const volatile double x = start.x;
    const volatile double y = start.y;
    const volatile double z = start.z;
    return {x, y, z};
}

} // namespace

search_result<long double> minimise(search_point start)
{
    detail::nearest_rounding nearest;
    nearest.begin();
    const search_result<long double> r = coordinate_search(f, start_after(start));
    nearest.end();
    return r;
}

search_result<long double> minimise(search_point start, std::uint64_t step_limit)
{
    detail::nearest_rounding nearest;
    nearest.begin();
    const search_result<long double> r = coordinate_search(f, start_after(start), step_limit);
    nearest.end();
    return r;
}

report_status find_minimum(double x, double y, double z)
{
    detail::nearest_rounding nearest;
    nearest.begin();
    const bool rounds_to_nearest = detail::nearest_rounding::in_force();
    const bool wide_enough = measured_long_double_precision() >= least_search_precision;
    nearest.end();
    if (!rounds_to_nearest) {
        return report_status::rounding_not_nearest;
    }
    if (!wide_enough) {
        return report_status::arithmetic_too_narrow;
    }
    const search_result<long double> run = minimise({x, y, z});
    if (run.status == search_status::start_not_finite) {
        return report_status::start_not_finite;
    }
    return print_report(run.point);
}

FIND_MINIMUM_END_NAMESPACE
