#pragma once

#include <find_minimum/detail/requirements.hpp>
#if FIND_MINIMUM_REQUIREMENTS_MET

#include <cstddef>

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

namespace detail {

// The longest line: three coordinates of 309 integer digits, a sign, a
// point and the decimals, and the words around them.
inline constexpr std::size_t report_capacity = 1024;

// The report line for (x, y, z), formatted by the C library's snprintf into
// a buffer of `size` bytes; its length, as snprintf returns it.
int format_report(char* buffer, std::size_t size, double x, double y, double z);

// Whether `text`, `length` bytes, is the report line for (x, y, z).
bool report_says(const char* text, std::size_t length, double x, double y, double z);

// print_report with the formatting step given: `format` writes the line for
// (x, y, z) into a buffer of `size` bytes as snprintf would, and returns
// its length. Lets a test stand in for a C library that cannot format.
using report_formatter = int (*)(char* buffer, std::size_t size, double x, double y, double z);
bool print_report_formatted_by(report_formatter format, double x, double y, double z);

} // namespace detail

} // namespace minimiser

#endif
