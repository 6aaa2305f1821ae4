#pragma once

// The report's formatting and its check, apart from the installed headers:
// for the library's own sources and its tests, which stand in for a C
// library that cannot format the line.

#include <find_minimum/report.hpp>

#include <cstddef>
#include <cstdio>

FIND_MINIMUM_BEGIN_NAMESPACE
namespace detail {

// The line's fixed words, each written once: report.cpp builds its format
// from these macros, and its read-back, the tools and the one-file check take
// them from the arrays. The line ends "\n\r": that is its established form
// and is kept byte for byte.
#define FIND_MINIMUM_REPORT_OPENING " The minimum is ( x , y , z ) =  ( "
#define FIND_MINIMUM_REPORT_SEPARATOR " , "
#define FIND_MINIMUM_REPORT_CLOSING " )\n\r"
inline constexpr char report_opening[] = FIND_MINIMUM_REPORT_OPENING;
inline constexpr char report_separator[] = FIND_MINIMUM_REPORT_SEPARATOR;
inline constexpr char report_closing[] = FIND_MINIMUM_REPORT_CLOSING;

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

// print_report with the stream and the formatting step given.
report_status write_report(std::FILE* out, report_formatter format, const search_point& p);

} // namespace detail
FIND_MINIMUM_END_NAMESPACE
