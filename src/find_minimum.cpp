#include <find_minimum/find_minimum.hpp>

#include <find_minimum/coordinate_search.hpp>
#include <find_minimum/objective.hpp>
#include <find_minimum/report.hpp>

namespace {

// A closure rather than the bare function pointer: each call is then a
// direct call of the inline objective, inlined into the walk.
const auto f = [](double x, double y, double z) { return minimiser::objective(x, y, z); };

} // namespace

minimiser::search_result<long double> minimiser::minimise(search_point start)
{
    return coordinate_search(f, start);
}

minimiser::search_result<long double> minimiser::minimise(search_point start, std::uint64_t step_limit)
{
    return coordinate_search(f, start, step_limit);
}

bool minimiser::find_minimum(double x, double y, double z)
{
    const search_result<long double> run = minimise({x, y, z});
    if (run.status == search_status::start_not_finite) {
        return false;
    }
    return print_report(run.point.x, run.point.y, run.point.z);
}
