// find_minimum_trace: the path of the search, as CSV.
//
//   find_minimum_trace [--] [X Y Z]
//
// One row for the start (the built-in one, or (X, Y, Z)), then one after
// every line search: the sweep, the coordinate just searched, its signed
// steps, and the point, each coordinate printed with 17 significant digits
// so that it reads back as the same double. The data behind the picture of
// the search. The start is read, and refused, as find_minimum_margins reads
// it.

#include "arguments.hpp"
#include "close_stdout.hpp"
#include <find_minimum/coordinate_search.hpp>
#include <find_minimum/find_minimum.hpp>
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
    const tools::arguments::command_line c = tools::arguments::parse(argc, argv, {});
    if (c.help) {
        std::printf("usage: %s [--] [X Y Z]\n"
                    "Prints the point after every line search of the search from the built-in start,\n"
                    "or from (X, Y, Z), as CSV: sweep, coordinate, signed steps, x, y, z. A start whose\n"
                    "run takes more than %llu steps is refused.\n",
                    program, static_cast<unsigned long long>(tools::arguments::max_steps));
        return minimiser::close_stdout(program);
    }
    if (!c.refusal.empty()) {
        static_cast<void>(std::fprintf(stderr, "%s: %s (try --help)\n", program, c.refusal.c_str()));
        return 2;
    }
    std::printf("sweep,coordinate,steps,x,y,z\n");
    row(0, "start", 0, c.start);
    const auto trace = [](const minimiser::line_search_event& e) {
        const auto steps = static_cast<long long>(e.steps);
        row(e.sweep, minimiser::axis_name(e.along), e.direction < 0 ? -steps : steps, e.point);
    };
    minimiser::coordinate_search(minimiser::objective, c.start, trace);
    return minimiser::close_stdout(program);
}
