#include "nearest_rounding.hpp"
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

// An unsigned integer of up to 2560 bits, in 32-bit limbs from the least
// significant: room for every digit %.8f writes of a double (up to 309
// before the point and 8 after), and for a double's exact value times 10^8,
// shifted to line up with them. No heap and no C++ library: a program that
// only prints the line links this.
struct wide {
    static constexpr int limbs = 80;
    std::uint32_t limb[limbs] = {};
    bool overflowed = false;

    // *this = *this * m + a
    void times_add(std::uint32_t m, std::uint32_t a)
    {
        std::uint64_t carry = a;
        for (std::uint32_t& l : limb) {
            carry += static_cast<std::uint64_t>(l) * m;
            l = static_cast<std::uint32_t>(carry);
            carry >>= 32U;
        }
        overflowed = overflowed || carry != 0;
    }

    void shift_left(int bits)
    {
        const int whole = bits / 32;
        const int part = bits % 32;
        // Any bit shifted out at the top is lost: the value no longer fits.
        for (int i = 0; i < limbs; ++i) {
            const bool shifted_out =
                i >= limbs - whole || (i == limbs - whole - 1 && part != 0 && (limb[i] >> (32 - part)) != 0);
            overflowed = overflowed || (shifted_out && limb[i] != 0);
        }
        for (int i = limbs - 1; i >= 0; --i) {
            const int from = i - whole;
            const std::uint32_t high = from >= 0 ? limb[from] : 0;
            const std::uint32_t low = from >= 1 ? limb[from - 1] : 0;
            limb[i] = part == 0 ? high : (high << part) | (low >> (32 - part));
        }
    }
};

int compare(const wide& a, const wide& b)
{
    for (int i = wide::limbs - 1; i >= 0; --i) {
        if (a.limb[i] != b.limb[i]) {
            return a.limb[i] < b.limb[i] ? -1 : 1;
        }
    }
    return 0;
}

// a - b, for a >= b.
wide minus(const wide& a, const wide& b)
{
    wide d;
    std::uint64_t borrow = 0;
    for (int i = 0; i < wide::limbs; ++i) {
        const std::uint64_t take = static_cast<std::uint64_t>(b.limb[i]) + borrow;
        d.limb[i] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(a.limb[i]) - take);
        borrow = a.limb[i] < take ? 1 : 0;
    }
    return d;
}

// Reads one number as %.8f writes it, [-]DIGITS.DDDDDDDD, and says whether it
// is v to within half a unit of its last decimal, exactly: the digits D,
// read as an integer, must satisfy |v * 10^8 - D| <= 1/2. The digits are
// read here, not by the C library's own strtod, whose printf is the thing in
// doubt.
bool number_says(const char*& at, const char* end, double v)
{
    const bool negative = at < end && *at == '-';
    if (negative) {
        ++at;
    }
    // "-0.00000000" is how a negative coordinate smaller than the last
    // decimal prints, so the sign must be the coordinate's own.
    if (negative != std::signbit(v) || !std::isfinite(v)) {
        return false;
    }
    wide text;
    int digits = 0;
    for (; at < end && is_digit(*at); ++at, ++digits) {
        text.times_add(10, static_cast<std::uint32_t>(*at - '0'));
    }
    if (digits == 0 || at == end || *at != '.') {
        return false;
    }
    ++at;
    for (int i = 0; i < report_decimals; ++i, ++at) {
        if (at == end || !is_digit(*at)) {
            return false;
        }
        text.times_add(10, static_cast<std::uint32_t>(*at - '0'));
    }

    // |v| = m * 2^e exactly, m an integer below 2^53.
    int e = 0;
    const double fraction = std::frexp(std::fabs(v), &e);
    const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    e -= 53;
    // x = 2 m 10^8, and the condition |m 2^e 10^8 - D| <= 1/2 as integers:
    // e >= 0: |x 2^e - 2D| <= 1; e < 0: |x - 2D 2^-e| <= 2^-e.
    wide x;
    x.times_add(1, static_cast<std::uint32_t>(m >> 32U));
    x.times_add(0x10000U, 0);
    x.times_add(0x10000U, static_cast<std::uint32_t>(m & 0xffffffffU));
    std::uint32_t ten_to_the_decimals = 1;
    for (int i = 0; i < report_decimals; ++i) {
        ten_to_the_decimals *= 10;
    }
    x.times_add(ten_to_the_decimals, 0);
    x.times_add(2, 0);
    text.times_add(2, 0);
    wide bound;
    bound.times_add(1, 1);
    if (e >= 0) {
        x.shift_left(e);
    } else {
        text.shift_left(-e);
        bound.shift_left(-e);
    }
    if (x.overflowed || text.overflowed || bound.overflowed) {
        return false;
    }
    const int order = compare(x, text);
    const wide difference = order >= 0 ? minus(x, text) : minus(text, x);
    return compare(difference, bound) <= 0;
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
    // printf's %f rounds in the current direction: the line's digits are
    // those of round to nearest.
    nearest_rounding nearest;
    nearest.begin();
    const int length = format(buffer, report_capacity, x, y, z);
    const bool says = length > 0 && static_cast<std::size_t>(length) < report_capacity &&
                      report_says(buffer, static_cast<std::size_t>(length), x, y, z);
    nearest.end();
    return says ? static_cast<std::size_t>(length) : 0;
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
