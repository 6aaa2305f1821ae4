#include <find_minimum/report.hpp>

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

// The line ends "\n\r": that is its established form and is kept byte for
// byte. On Windows standard output starts in text mode, in which the C
// runtime writes every line feed as a carriage return and a line feed: the
// line would end "\r\n\r" and be one byte longer than it is anywhere else.
// The line's bytes are the program's result, so it is written in binary
// mode, and the same bytes come out on every system.
void minimiser::print_report(double x, double y, double z)
{
#ifdef _WIN32
    // The runtime translates line feeds as it writes, not as it buffers: what
    // the caller printed before goes out now, in the mode it was printed in,
    // and the line goes out before the mode is put back.
    static_cast<void>(std::fflush(stdout));
    const int descriptor = _fileno(stdout);
    const int previous = _setmode(descriptor, _O_BINARY);
#endif
    constexpr int d = report_decimals;
    std::printf(" The minimum is ( x , y , z ) =  ( %-3.*f , %-3.*f , %-3.*f )\n\r", d, x, d, y, d, z);
#ifdef _WIN32
    // A caller that chose binary mode (the program does) keeps its buffering:
    // nothing is flushed early for it.
    if (previous != -1 && previous != _O_BINARY) {
        static_cast<void>(std::fflush(stdout));
        static_cast<void>(_setmode(descriptor, previous));
    }
#endif
}
