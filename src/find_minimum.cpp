#include <find_minimum/find_minimum.hpp>

#include <find_minimum/coordinate_search.hpp>
#include <find_minimum/objective.hpp>
#include <find_minimum/report.hpp>

namespace {

// A closure rather than the bare function pointer: each call is then a
// direct call of the inline objective, inlined into the walk.
const auto f = [](double x, double y, double z) { return minimiser::objective(x, y, z); };

} // namespace

FIND_MINIMUM_BEGIN_NAMESPACE

search_result<long double> minimise(search_point start)
{
    return coordinate_search(f, start);
}

search_result<long double> minimise(search_point start, std::uint64_t step_limit)
{
    return coordinate_search(f, start, step_limit);
}

report_status find_minimum(double x, double y, double z)
{
    const search_result<long double> run = minimise({x, y, z});
    if (run.status == search_status::start_not_finite) {
        return report_status::start_not_finite;
    }
    return print_report(run.point);
}

FIND_MINIMUM_END_NAMESPACE
