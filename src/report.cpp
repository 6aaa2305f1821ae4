#include "report_check.hpp"
#include <find_minimum/report.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

FIND_MINIMUM_BEGIN_NAMESPACE

namespace {

// Each number's conversion: a macro, so that the format built from the words
// (report_check.hpp) stays a literal the compiler checks against its
// arguments.
#define FIND_MINIMUM_NUMBER "%-3.*f"

constexpr const char* report_words[] = {detail::report_opening, detail::report_separator, detail::report_separator,
                                        detail::report_closing};

bool starts_with(const char*& at, const char* end, const char* words)
{
    const std::size_t n = std::strlen(words);
    if (static_cast<std::size_t>(end - at) < n || std::memcmp(at, words, n) != 0) {
        return false;
    }
    at += n;
    return true;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads one number as %.8f writes it, [-]DIGITS.DDDDDDDD, and says whether it
// is v to within half a unit of its last decimal. The digits are read here,
// not by the C library's own strtod, whose printf is the thing in doubt.
bool number_says(const char*& at, const char* end, double v)
{
    const bool negative = at < end && *at == '-';
    if (negative) {
        ++at;
    }
    // "-0.00000000" is how a negative coordinate smaller than the last
    // decimal prints, so the sign must be the coordinate's own.
    if (negative != std::signbit(v)) {
        return false;
    }
    const double magnitude = std::fabs(v);

    // The leading digits exactly (17 of them fit in 64 bits), the rest
    // counted: beyond 17 digits a double is an integer far above 2^53.
    constexpr int exact_digits = 17;
    std::uint64_t lead = 0;
    int digits = 0;
    for (; at < end && is_digit(*at); ++at, ++digits) {
        if (digits < exact_digits) {
            lead = lead * 10 + static_cast<std::uint64_t>(*at - '0');
        }
    }
    if (digits == 0 || at == end || *at != '.') {
        return false;
    }
    ++at;
    std::uint32_t fraction = 0;
    for (int i = 0; i < report_decimals; ++i, ++at) {
        if (at == end || !is_digit(*at)) {
            return false;
        }
        fraction = fraction * 10 + static_cast<std::uint32_t>(*at - '0');
    }

    if (digits <= exact_digits) {
        // Half a unit of the last decimal, plus the rounding of this
        // arithmetic itself (a few ulps of the magnitude).
        double scale = 1.0;
        for (int i = 0; i < report_decimals; ++i) {
            scale *= 10.0;
        }
        const double text_value = static_cast<double>(lead) + static_cast<double>(fraction) / scale;
        return std::fabs(magnitude - text_value) <= 0.5 / scale + magnitude * 0x1p-48;
    }
    // An integer this large has nothing after the point, and its leading
    // digits are its own: divided by ten for each digit past them, it is
    // `lead` up to the divisions' rounding and the digits left out.
    if (fraction != 0) {
        return false;
    }
    double scaled = magnitude;
    for (int i = exact_digits; i < digits; ++i) {
        scaled /= 10.0;
    }
    return std::fabs(scaled - static_cast<double>(lead)) <= 1.0 + scaled * 0x1p-40;
}

} // namespace

namespace detail {

int format_report(char* buffer, std::size_t size, double x, double y, double z)
{
    constexpr int d = report_decimals;
    return std::snprintf(
        buffer, size,
        FIND_MINIMUM_REPORT_OPENING FIND_MINIMUM_NUMBER FIND_MINIMUM_REPORT_SEPARATOR FIND_MINIMUM_NUMBER
            FIND_MINIMUM_REPORT_SEPARATOR FIND_MINIMUM_NUMBER FIND_MINIMUM_REPORT_CLOSING,
        d, x, d, y, d, z);
}

#undef FIND_MINIMUM_NUMBER

bool report_says(const char* text, std::size_t length, double x, double y, double z)
{
    const char* at = text;
    const char* const end = text + length;
    const double values[] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        if (!starts_with(at, end, report_words[i]) || !number_says(at, end, values[i])) {
            return false;
        }
    }
    return starts_with(at, end, report_words[3]) && at == end;
}

std::size_t checked_report(report_formatter format, char* buffer, double x, double y, double z)
{
    const int length = format(buffer, report_capacity, x, y, z);
    if (length <= 0 || static_cast<std::size_t>(length) >= report_capacity ||
        !report_says(buffer, static_cast<std::size_t>(length), x, y, z)) {
        return 0;
    }
    return static_cast<std::size_t>(length);
}

report_status write_report(std::FILE* out, report_formatter format, const search_point& p)
{
    char line[report_capacity];
    const std::size_t length = checked_report(format, line, p.x, p.y, p.z);
    if (length == 0) {
        return report_status::cannot_format;
    }
    // On Windows standard output starts in text mode, in which the C runtime
    // writes every line feed as a carriage return and a line feed: the line
    // would end "\r\n\r" and be one byte longer than it is anywhere else.
    // The line's bytes are the program's result, so it is written in binary
    // mode, and the same bytes come out on every system.
#ifdef _WIN32
    // The runtime translates line feeds as it writes, not as it buffers: what
    // the caller printed before goes out now, in the mode it was printed in,
    // and the line goes out before the mode is put back.
    static_cast<void>(std::fflush(out));
    const int descriptor = _fileno(out);
    const int previous = _setmode(descriptor, _O_BINARY);
#endif
    // A stream that writes as it goes (unbuffered, or a buffer already
    // full) says here that the line was refused; a buffered one says so
    // only when it is flushed, which is the caller's to check.
    bool written = std::fwrite(line, 1, length, out) == length;
#ifdef _WIN32
    // A caller that chose binary mode (the program does) keeps its buffering:
    // nothing is flushed early for it.
    if (previous != -1 && previous != _O_BINARY) {
        written = std::fflush(out) == 0 && written;
        static_cast<void>(_setmode(descriptor, previous));
    }
#endif
    return written ? report_status::written : report_status::write_failed;
}

} // namespace detail

report_status print_report(const search_point& p)
{
    return detail::write_report(stdout, detail::format_report, p);
}

FIND_MINIMUM_END_NAMESPACE
