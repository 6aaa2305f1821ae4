#pragma once

#include <cstdio>

// The program's one line of output. The line ends in a line feed followed by
// a carriage return, in that order: that is the line's established form and
// is kept byte for byte.
inline void print_report(double x, double y, double z)
{
    std::printf(" The minimum is ( x , y , z ) =  ( %-3.8f , %-3.8f , %-3.8f )\n\r", x, y, z);
}
