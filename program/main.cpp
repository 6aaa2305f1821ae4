#include "close_stdout.hpp"
#include <find_minimum/find_minimum.hpp>

#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

bool printf_writes_floating_point()
{
    char text[8] = {};
    return std::snprintf(text, sizeof text, "%.1f", 0.5) == 3 && std::strcmp(text, "0.5") == 0;
}

} // namespace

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
    const char* const program = "find_minimum";
    const minimiser::search_point start = minimiser::built_in_start;
    char why[200];
    errno = 0;
    switch (minimiser::find_minimum(start.x, start.y, start.z)) {
    case minimiser::report_status::written:
        return minimiser::close_stdout(program);
    case minimiser::report_status::write_failed:
        // A stream that wrote as the line was formatted refused it then; its
        // reason is errno's now, and gone by the time standard output closes.
        return minimiser::write_error(program, errno);
    case minimiser::report_status::cannot_format:
        // Nothing was written: a line without its numbers, or with a number
        // that is not its coordinate, is no result. Which of the two it was
        // is told by a number any printf with floating point writes alike.
        if (!printf_writes_floating_point()) {
            return minimiser::diagnose(program, "the C library's printf cannot format floating-point numbers, so the "
                                                "line was not written (with newlib-nano, link with -u _printf_float)");
        }
        // musl's printf computes in long double, which x87 precision control
        // rounds to 53 bits: it then writes -0.00015019 as -0.00015018.
        if (minimiser::measured_long_double_precision() < LDBL_MANT_DIG) {
            static_cast<void>(std::snprintf(why, sizeof why,
                                            "the C library's printf wrote a number of the line that is not its "
                                            "coordinate, where long double arithmetic rounds to %d bits (x87 "
                                            "precision control?), so the line was not written",
                                            minimiser::measured_long_double_precision()));
            return minimiser::diagnose(program, why);
        }
        return minimiser::diagnose(program, "the C library's printf wrote a number of the line that is not its "
                                            "coordinate, so the line was not written");
    case minimiser::report_status::rounding_not_nearest:
        static_cast<void>(std::snprintf(why, sizeof why,
                                        "the floating-point arithmetic rounds %s here and cannot be set to round to "
                                        "nearest, so the line was not written",
                                        minimiser::rounding_direction_name(minimiser::measured_rounding())));
        return minimiser::diagnose(program, why);
    case minimiser::report_status::arithmetic_too_narrow:
        static_cast<void>(std::snprintf(why, sizeof why,
                                        "long double arithmetic rounds to %d bits here (x87 precision control?), "
                                        "fewer than the %d the search needs, so the line was not written",
                                        minimiser::measured_long_double_precision(),
                                        minimiser::least_search_precision));
        return minimiser::diagnose(program, why);
    case minimiser::report_status::start_not_finite:
        return minimiser::diagnose(program, "the start point is not finite, so there is no search to report");
    }
    return minimiser::diagnose(program, "the library said nothing of the line");
}
