#pragma once

// The report's formatting and its check, apart from the installed headers:
// for the library's own sources and its tests, which stand in for a C
// library that cannot format the line.

#include <cstddef>

namespace minimiser::detail {

// The longest line: three coordinates of 309 integer digits, a sign, a
// point and the decimals, and the words around them.
inline constexpr std::size_t report_capacity = 1024;

// The report line for (x, y, z), formatted by the C library's snprintf into
// a buffer of `size` bytes; its length, as snprintf returns it.
int format_report(char* buffer, std::size_t size, double x, double y, double z);

// Whether `text`, `length` bytes, is the report line for (x, y, z).
bool report_says(const char* text, std::size_t length, double x, double y, double z);

// The report line for (x, y, z) formatted by `format` into `buffer` (at least
// report_capacity bytes) and checked; its length, or 0 where the check
// refuses it. `format` writes the line as snprintf would, and returns its
// length.
using report_formatter = int (*)(char* buffer, std::size_t size, double x, double y, double z);
std::size_t checked_report(report_formatter format, char* buffer, double x, double y, double z);

// print_report with the formatting step given.
bool print_report_formatted_by(report_formatter format, double x, double y, double z);

} // namespace minimiser::detail
