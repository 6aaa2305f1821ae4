#include <find_minimum/find_minimum.hpp>

#include <find_minimum/coordinate_search.hpp>
#include <find_minimum/objective.hpp>
#include <find_minimum/report.hpp>

minimiser::search_result minimiser::minimise(search_point start)
{
    return minimise(start, no_step_limit);
}

minimiser::search_result minimiser::minimise(search_point start, std::uint64_t step_limit)
{
    // A closure rather than the bare function pointer: each call is then a
    // direct call of the inline objective, inlined into the walk.
    const auto f = [](double px, double py, double pz) { return objective(px, py, pz); };
    return coordinate_search(f, start, no_observer{}, step_limit);
}

bool minimiser::find_minimum(double x, double y, double z)
{
    const search_point reached = minimise({x, y, z}).point;
    return print_report(reached.x, reached.y, reached.z);
}
