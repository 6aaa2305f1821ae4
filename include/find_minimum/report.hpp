#pragma once

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

// Each coordinate is shown with this many decimals, rounded to nearest from
// the double's exact value; the line's text changes where a coordinate
// crosses an odd multiple of half a unit in the last decimal, or zero.
inline constexpr int report_decimals = 8;

// The program's one line of output. The line ends in a line feed followed by
// a carriage return, in that order: that is the line's established form and
// is kept byte for byte.
//
// On Windows standard output starts in text mode, in which the C runtime
// writes every line feed as a carriage return and a line feed: the line would
// end "\r\n\r" and be one byte longer than it is anywhere else. The line's
// bytes are the program's result, so it is written in binary mode, and the
// same bytes come out on every system.
inline void print_report(double x, double y, double z)
{
#ifdef _WIN32
    static_cast<void>(_setmode(_fileno(stdout), _O_BINARY));
#endif
    constexpr int d = report_decimals;
    std::printf(" The minimum is ( x , y , z ) =  ( %-3.*f , %-3.*f , %-3.*f )\n\r", d, x, d, y, d, z);
}
