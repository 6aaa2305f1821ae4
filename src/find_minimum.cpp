#include <find_minimum/find_minimum.hpp>

#include <find_minimum/coordinate_search.hpp>
#include <find_minimum/objective.hpp>
#include <find_minimum/report.hpp>

minimiser::search_result minimiser::minimise(search_point start)
{
    // A closure rather than the bare function pointer: each call is then a
    // direct call that link-time optimisation can inline into the walk.
    const auto f = [](double px, double py, double pz) { return objective(px, py, pz); };
    return coordinate_search(f, start);
}

void find_minimum(double x, double y, double z)
{
    const minimiser::search_point reached = minimiser::minimise({x, y, z}).point;
    print_report(reached.x, reached.y, reached.z);
}
