#pragma once

#include <find_minimum/detail/requirements.hpp>
#if FIND_MINIMUM_REQUIREMENTS_MET

namespace minimiser {

// Each coordinate is shown with this many decimals, rounded to nearest from
// the double's exact value; the line's text changes where a coordinate
// crosses an odd multiple of half a unit in the last decimal, or zero.
inline constexpr int report_decimals = 8;

// Writes the program's one line of output for the point (x, y, z) to
// standard output. The line ends in a line feed followed by a carriage
// return, in that order, on every system: on Windows it is written in binary
// mode, and standard output's mode is then restored, so the caller's own text
// around it keeps the system's line endings.
void print_report(double x, double y, double z);

} // namespace minimiser

#endif
