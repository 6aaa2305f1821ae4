#pragma once

// What the replays predict for a start in each long double format: a table
// row's shape, and the digest of a run's decisions that a row holds. Used
// by the generator of the table, by the tests and by the one-file check,
// so it needs nothing but the library's public headers.

#include <find_minimum/coordinate_search.hpp>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace predictions {

// The formats a row covers, in its order: binary64, x87's 80-bit format
// (m68k's rounds the same), IBM double-double as libgcc computes it, IEEE
// binary128.
inline constexpr int predicted_formats = 4;

inline const char* predicted_format_name(int f)
{
    static const char* const names[predicted_formats] = {"binary64", "x87", "double-double", "binary128"};
    return f >= 0 && f < predicted_formats ? names[f] : "?";
}

// The digest of a run's decisions: FNV-1a over each line search's
// direction and steps, in order. It tells runs apart that end on the same
// point but decided differently on the way: a tie broken the other way, a
// walk that went one step further and came back.
inline constexpr std::uint64_t digest_basis = 0xcbf29ce484222325ULL;

inline std::uint64_t digest_step(std::uint64_t digest, const minimiser::line_search_event& e)
{
    const std::uint64_t word = (e.steps << 1U) | (e.direction < 0 ? 1U : 0U);
    for (unsigned shift = 0; shift < 64; shift += 8) {
        digest = (digest ^ ((word >> shift) & 0xffU)) * 0x100000001b3ULL;
    }
    return digest;
}

// An observer that digests a run's decisions.
struct digester {
    std::uint64_t* digest;
    void operator()(const minimiser::line_search_event& e) const { *digest = digest_step(*digest, e); }
};

// One format's run from a row's start: how it ended ('c' complete, 'l' at
// the step limit), its steps, evaluations and digest, the point's bits and
// the numbers of the line it prints. `certain` is false where the format's
// own machines need not all make this run: for double-double, where a
// decision lies within its rounding and the compiler's order of an
// addition's operands can change it; the row then holds the replay's run,
// which pins the replay, and predicts nothing of a machine. Status '?'
// where the replay itself cannot say (a double-double value overflowed,
// whose handling in libgcc is not replayed), and then nothing else is
// held.
struct predicted_run {
    char status;
    bool certain;
    std::uint64_t steps;
    std::uint64_t evaluations;
    std::uint64_t digest;
    double x;
    double y;
    double z;
    const char* values;
};

// A start, the step limit its run is given, and what each format does.
struct prediction {
    double x;
    double y;
    double z;
    std::uint64_t step_limit;
    bool replayed_everywhere; // the tests replay every format from it in every configuration
    predicted_run in[predicted_formats];
};

// Whether this C library's printf writes a double's exact decimal value, as
// the predicted lines hold it: 2^100 to its last digit. picolibc's writes 17
// significant digits and then zeros, so that a line with a number of more
// digits can only be compared with that printf's own line of the predicted
// point, which a point of the same bits has by definition.
inline bool printf_writes_exact_decimals()
{
    const volatile double big = 0x1p+100;
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%.0f", static_cast<double>(big));
    return length > 0 && std::strcmp(text, "1267650600228229401496703205376") == 0;
}

// The precision long double arithmetic really rounds to here, measured,
// which decides whether its format's predictions apply: 1 + 2^-p rounds to 1
// (a tie, to even) first at that p. x87's precision control can make it 53
// or 24 while long double keeps its 64-bit significand. Through memory, so
// that nothing is worked out at compile time. IBM double-double holds 1 +
// 2^-p far beyond its 106 bits: there is no one precision to measure, and no
// precision control either.
inline int measured_long_double_precision()
{
    if (LDBL_MANT_DIG == 106) {
        return LDBL_MANT_DIG;
    }
    const volatile long double one = 1.0L;
    volatile long double eps = 0.5L;
    int p = 1;
    for (; p < 2 * LDBL_MANT_DIG; ++p) {
        const volatile long double sum = one + eps;
        if (!(sum > one)) {
            break;
        }
        eps = eps / 2.0L;
    }
    return p;
}

} // namespace predictions
