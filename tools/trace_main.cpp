// find_minimum_trace: the path of the program's search, as CSV.
//
//   find_minimum_trace [--]
//
// One row for the built-in start, then one after every line search: the
// sweep, the coordinate just searched, its signed steps, and the point, each
// coordinate printed with 17 significant digits so that it reads back as the
// same double. The data behind the picture of the search.

#include "close_stdout.hpp"
#include <find_minimum/coordinate_search.hpp>
#include <find_minimum/find_minimum.hpp>
#include <find_minimum/objective.hpp>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* program = "find_minimum_trace";

void row(int sweep, const char* coordinate, long long steps, const minimiser::search_point& p)
{
    std::printf("%d,%s,%lld,%.17g,%.17g,%.17g\n", sweep, coordinate, steps, p.x, p.y, p.z);
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    if (first < argc && (std::strcmp(argv[first], "-h") == 0 || std::strcmp(argv[first], "--help") == 0)) {
        std::printf("usage: %s [--]\n"
                    "Prints the point after every line search of the search from the built-in start,\n"
                    "as CSV: sweep, coordinate, signed steps, x, y, z.\n",
                    program);
        return minimiser::close_stdout(program);
    }
    if (first < argc && std::strcmp(argv[first], "--") == 0) {
        ++first;
    }
    if (first < argc) {
        static_cast<void>(
            std::fprintf(stderr, "%s: takes no arguments, got '%s' (try --help)\n", program, argv[first]));
        return 2;
    }
    const minimiser::search_point start = minimiser::built_in_start;
    std::printf("sweep,coordinate,steps,x,y,z\n");
    row(0, "start", 0, start);
    const auto trace = [](const minimiser::line_search_event& e) {
        const auto steps = static_cast<long long>(e.steps);
        row(e.sweep, minimiser::axis_name(e.along), e.direction < 0 ? -steps : steps, e.point);
    };
    minimiser::coordinate_search(minimiser::objective, start, trace);
    return minimiser::close_stdout(program);
}
