// find_minimum_trace: the path of the program's search, as CSV.
//
//   find_minimum_trace
//
// One row for the built-in start, then one after every line search: the
// sweep, the coordinate just searched, its signed steps, and the point, each
// coordinate printed with 17 significant digits so that it reads back as the
// same double. The data behind the picture of the search.

#include "close_stdout.hpp"
#include <find_minimum/coordinate_search.hpp>
#include <find_minimum/objective.hpp>

#include <cstdio>

namespace {

constexpr const char* program = "find_minimum_trace";

void row(int sweep, const char* coordinate, long long steps, const minimiser::search_point& p)
{
    std::printf("%d,%s,%lld,%.17g,%.17g,%.17g\n", sweep, coordinate, steps, p.x, p.y, p.z);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        static_cast<void>(std::fprintf(stderr, "%s: takes no arguments, got '%s'\n", program, argv[1]));
        return 2;
    }
    const minimiser::search_point start{-0.2, 0.3, 0.2};
    std::printf("sweep,coordinate,steps,x,y,z\n");
    row(0, "start", 0, start);
    const auto f = [](double x, double y, double z) { return objective(x, y, z); };
    const auto trace = [](const minimiser::line_search_event& e) {
        row(e.sweep, minimiser::axis_name(e.along), static_cast<long long>(e.steps), e.point);
    };
    minimiser::coordinate_search(f, start, trace);
    return close_stdout(program);
}
