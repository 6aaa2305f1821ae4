#pragma once

#include <find_minimum/detail/requirements.hpp>
#if FIND_MINIMUM_REQUIREMENTS_MET

#include <find_minimum/search_result.hpp>

#include <string>

FIND_MINIMUM_BEGIN_NAMESPACE

// Each coordinate is shown with this many decimals, rounded to nearest from
// the double's exact value; the line's text changes where a coordinate
// crosses an odd multiple of half a unit in the last decimal, or zero.
inline constexpr int report_decimals = 8;

// What became of the line, each outcome a different fault for the caller to
// name.
enum class report_status {
    // Handed to standard output whole. Whether it reaches its file shows when
    // standard output is flushed and closed, which is the caller's to check.
    written,
    // The start had a coordinate that is not finite: there was no search to
    // report, and nothing was written (find_minimum only).
    start_not_finite,
    // The C library's printf cannot format the line (one built without
    // floating-point support): nothing was written.
    cannot_format,
    // Standard output refused the line; errno says why. Part of it may have
    // been written.
    write_failed,
    // The floating-point rounding direction is not to nearest and could not
    // be set to it for the search: nothing was written (find_minimum only;
    // it sets the direction for the search where it can, and puts the
    // caller's back after).
    rounding_not_nearest,
    // Long double arithmetic rounds to fewer bits than the search needs
    // (least_search_precision; x87 precision control at 24 bits, say):
    // nothing was written (find_minimum only).
    arithmetic_too_narrow,
};

// Writes the program's one line of output for `p` to standard output. The
// line ends in a line feed followed by a carriage return, in that order, on
// every system: on Windows it is written in binary mode, and standard
// output's mode is then restored, so the caller's own text around it keeps
// the system's line endings.
//
// The text is formatted first and read back, and each number must say its
// coordinate to within half a unit of its last decimal; where it does not,
// nothing is written and the result is cannot_format. A printf built
// without floating-point support (newlib-nano without -u _printf_float,
// picolibc's integer-only one) would otherwise print a line with no numbers
// in it, and the run would look like a success.
report_status print_report(const search_point& p);

// The text print_report writes for `p`, byte for byte, or an empty string
// where the C library cannot format it. Formatted by this C library's
// printf: the line another machine prints for the same point is the same
// wherever both printfs round correctly, as C requires of the %f
// conversion.
std::string report_line(const search_point& p);

FIND_MINIMUM_END_NAMESPACE

#endif
