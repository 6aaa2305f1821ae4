#pragma once

#include <find_minimum/detail/requirements.hpp>
#if FIND_MINIMUM_REQUIREMENTS_MET

#include <find_minimum/coordinate_search.hpp>

#include <cstddef>
#include <string>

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
//
// Returns false, having written nothing, when the C library cannot format
// the line: the text is formatted first and read back, and each number must
// say its coordinate to within half a unit of its last decimal. A printf
// built without floating-point support (newlib-nano without -u
// _printf_float, picolibc's integer-only one) would otherwise print a line
// with no numbers in it, and the run would look like a success.
bool print_report(double x, double y, double z);

// The text print_report writes for `p`, byte for byte, or an empty string
// where the C library cannot format it. Formatted by this C library's
// printf: the line another machine prints for the same point is the same
// wherever both printfs round correctly, as C requires of the %f
// conversion.
std::string report_line(const search_point& p);

} // namespace minimiser

#endif
