#pragma once

// What the replays predict for a start in each long double format: a table
// row's shape, and the digest of a run's decisions that a row holds. Used
// by the generator of the table, by the tests and by the one-file check,
// so it needs nothing but the library's public headers.

#include <find_minimum/coordinate_search.hpp>
#include <find_minimum/environment.hpp>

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
// machines need not all make this run: for double-double, where the
// compiler's choice of operand orders makes more than one (see the row's
// orders). Status '-' for a run the row does not hold.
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

// IBM double-double's additions are calls of libgcc's __gcc_qadd, whose
// result depends on which operand comes first, and the compiler chooses
// at each of the objective's three. The eight orders are numbered by three
// bits: 1, y^2 is passed before x^2; 2, 2z^2 before the sum; 4, the last
// step adds -xy to the sum instead of subtracting xy from it. clang and
// g++ -O0 pass order 0, g++ -O1 and above order 2.
inline constexpr int operand_orders = 8;
inline constexpr unsigned char every_order = 0xff;

// A start, the step limit its run is given, and what each format does.
// For double-double, in[2] is the run of the operand orders in
// `double_double_orders` (a bit each), and `other_orders` make
// `other_run`; any order in neither makes a third run, not held.
struct prediction {
    double x;
    double y;
    double z;
    std::uint64_t step_limit;
    bool replayed_everywhere; // the tests replay every format from it in every configuration
    predicted_run in[predicted_formats];
    unsigned char double_double_orders;
    predicted_run other_run;
    unsigned char other_orders;
};

// A point where the operand orders give the objective different values,
// and each order's value there, as its high and low doubles.
struct order_probe {
    double x;
    double y;
    double z;
    double high[operand_orders];
    double low[operand_orders];
};

inline bool same_double_bits(double a, double b)
{
    std::uint64_t bits_a = 0;
    std::uint64_t bits_b = 0;
    std::memcpy(&bits_a, &a, sizeof a);
    std::memcpy(&bits_b, &b, sizeof b);
    return bits_a == bits_b;
}

// The operand orders (a bit each) whose values this platform's objective
// gives at every probe: one where they tell the orders apart, none where
// the objective is none of them, and every order where long double is not
// double-double (nothing then depends on the order).
template <class Objective>
unsigned char measured_operand_orders(const order_probe* probes, std::size_t count, const Objective& objective)
{
    unsigned char orders = every_order;
#if LDBL_MANT_DIG == 106
    static_assert(sizeof(long double) == 2 * sizeof(double), "a double-double is two doubles");
    for (std::size_t i = 0; i < count; ++i) {
        const volatile long double value = objective(probes[i].x, probes[i].y, probes[i].z);
        // The pair as stored: the high double first.
        const long double held = value;
        double parts[2] = {};
        std::memcpy(parts, &held, sizeof parts);
        for (int order = 0; order < operand_orders; ++order) {
            if (!same_double_bits(parts[0], probes[i].high[order]) ||
                !same_double_bits(parts[1], probes[i].low[order])) {
                orders = static_cast<unsigned char>(orders & ~(1U << static_cast<unsigned>(order)));
            }
        }
    }
#else
    static_cast<void>(probes);
    static_cast<void>(count);
    static_cast<void>(objective);
#endif
    return orders;
}

// The run a row predicts in `format` (as the table numbers them) for a
// platform whose objective makes the operand orders `orders`: for
// double-double, the run all those orders make; none where they make
// different runs, or one the row does not hold.
inline const predicted_run* predicted_for(const prediction& p, int format, unsigned char orders)
{
    if (format != 2) {
        return p.in[format].certain ? &p.in[format] : nullptr;
    }
    if (orders == 0) {
        return nullptr;
    }
    if ((orders & ~p.double_double_orders) == 0) {
        return &p.in[2];
    }
    if ((orders & ~p.other_orders) == 0) {
        return &p.other_run;
    }
    return nullptr;
}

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

} // namespace predictions
