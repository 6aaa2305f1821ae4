#include "find_minimum.hpp"

#include "coordinate_search.hpp"
#include "objective.hpp"
#include "report.hpp"

void find_minimum(double x, double y, double z)
{
    // A closure rather than the bare function pointer: each call is then a
    // direct call that link-time optimisation can inline into the walk.
    const auto f = [](double px, double py, double pz) { return objective(px, py, pz); };
    const minimiser::search_result result = minimiser::coordinate_search(f, {x, y, z});
    print_report(result.point.x, result.point.y, result.point.z);
}
