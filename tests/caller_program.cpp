// A caller's program around the library, as its users write them: global
// functions of its own with the library's names, and text of its own before
// and after the line. Neither may change what the library does: the search
// must still be the library's, and the caller's text keep the system's line
// endings (CR LF on Windows) while the line keeps its own.
#include <find_minimum/find_minimum.hpp>

#include <cstdio>

// Were the library's names global, the linker would take these in place of
// the library's own, and the search would run on a flat function.
long double objective(double /*x*/, double /*y*/, double /*z*/)
{
    return 0.0L;
}

void find_minimum(double /*x*/, double /*y*/, double /*z*/)
{
    std::printf("the caller's own find_minimum\n");
}

void print_report(double /*x*/, double /*y*/, double /*z*/)
{
    std::printf("the caller's own print_report\n");
}

int main()
{
    std::printf("before\n");
    const minimiser::search_point start = minimiser::built_in_start;
    minimiser::find_minimum(start.x, start.y, start.z);
    const minimiser::search_result<long double> run = minimiser::minimise();
    std::printf("%.8f %.8f %.8f after %lu evaluations\n", run.point.x, run.point.y, run.point.z,
                static_cast<unsigned long>(run.evaluations));
    std::printf("after\n");
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
