#include "close_stdout.hpp"
#include <find_minimum/find_minimum.hpp>

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main()
{
    // Fully buffered, so that the line is written when close_stdout flushes
    // it and a failed write is seen there with its reason. Some C libraries
    // (wasi-libc) write a line as soon as it is formatted even to a file,
    // and by the time the stream's error is checked, errno no longer says
    // why it failed.
    static_cast<void>(std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ));
#ifdef _WIN32
    // Binary from the start, as the line is written: then the report does
    // not flush it early to put text mode back, and the write still happens
    // at close_stdout.
    static_cast<void>(_setmode(_fileno(stdout), _O_BINARY));
#endif
    const minimiser::search_point start = minimiser::built_in_start;
    if (!minimiser::find_minimum(start.x, start.y, start.z)) {
        // Nothing was written: a line without its numbers is no result.
        return minimiser::diagnose("find_minimum",
                                   "the C library's printf cannot format floating-point numbers, so the line was not "
                                   "written (with newlib-nano, link with -u _printf_float)");
    }
    return minimiser::close_stdout();
}
