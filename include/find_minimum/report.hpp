#pragma once

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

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
    std::printf(" The minimum is ( x , y , z ) =  ( %-3.8f , %-3.8f , %-3.8f )\n\r", x, y, z);
}
