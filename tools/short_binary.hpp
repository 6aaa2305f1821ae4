#pragma once

// Binary floating-point numbers of at most 64 significant bits, each
// operation exact and then rounded once, in native 64-bit integers. The
// reruns at reduced precision and the replays of x87 and binary64 round
// every result to at most 64 bits, and their operands are doubles or such
// results: a product of two then needs 128 bits and a sum can be rounded
// from 128, where exact.hpp's general arithmetic spends twelve limbs on
// each. Portable C++, so that every target gives the same answers; the
// tests hold it to the general arithmetic.

#include "exact.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tools::exact {

// An unsigned 128-bit integer as two halves, since not every target's
// compiler has one.
struct uint128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    static uint128 product(std::uint64_t a, std::uint64_t b)
    {
#if defined(__SIZEOF_INT128__)
        __extension__ using native = unsigned __int128;
        const native p = static_cast<native>(a) * b;
        return {static_cast<std::uint64_t>(p >> 64U), static_cast<std::uint64_t>(p)};
#else
        const std::uint64_t a0 = a & 0xffffffffU;
        const std::uint64_t a1 = a >> 32U;
        const std::uint64_t b0 = b & 0xffffffffU;
        const std::uint64_t b1 = b >> 32U;
        const std::uint64_t p00 = a0 * b0;
        const std::uint64_t p01 = a0 * b1;
        const std::uint64_t p10 = a1 * b0;
        const std::uint64_t middle = (p00 >> 32U) + (p01 & 0xffffffffU) + (p10 & 0xffffffffU);
        return {a1 * b1 + (p01 >> 32U) + (p10 >> 32U) + (middle >> 32U), (middle << 32U) | (p00 & 0xffffffffU)};
#endif
    }

    bool is_zero() const
    {
        return (high | low) == 0;
    }

    int bit_length() const
    {
        const auto length = [](std::uint64_t v) {
            const auto upper = static_cast<std::uint32_t>(v >> 32U);
            return upper != 0 ? 32 + wide_uint<1>::bits_in(upper)
                              : (v != 0 ? wide_uint<1>::bits_in(static_cast<std::uint32_t>(v)) : 0);
        };
        return high != 0 ? 64 + length(high) : length(low);
    }

    // Shifts of 0 to 127 bits.
    uint128 shifted_left(int s) const
    {
        if (s == 0) {
            return *this;
        }
        if (s >= 64) {
            return {low << static_cast<unsigned>(s - 64), 0};
        }
        return {(high << static_cast<unsigned>(s)) | (low >> static_cast<unsigned>(64 - s)),
                low << static_cast<unsigned>(s)};
    }
    uint128 shifted_right(int s) const
    {
        if (s == 0) {
            return *this;
        }
        if (s >= 64) {
            return {0, high >> static_cast<unsigned>(s - 64)};
        }
        return {high >> static_cast<unsigned>(s),
                (low >> static_cast<unsigned>(s)) | (high << static_cast<unsigned>(64 - s))};
    }
    // Whether any of the low s bits (0 to 128) is set.
    bool any_below(int s) const
    {
        if (s >= 128) {
            return !is_zero();
        }
        if (s <= 0) {
            return false;
        }
        if (s >= 64) {
            return low != 0 || (s > 64 && (high << static_cast<unsigned>(128 - s)) != 0);
        }
        return (low << static_cast<unsigned>(64 - s)) != 0;
    }
    bool bit(int i) const
    {
        return ((i >= 64 ? high >> static_cast<unsigned>(i - 64) : low >> static_cast<unsigned>(i)) & 1U) != 0;
    }

    friend uint128 operator+(const uint128& a, const uint128& b)
    {
        const std::uint64_t sum = a.low + b.low;
        return {a.high + b.high + (sum < a.low ? 1U : 0U), sum};
    }
    friend uint128 operator-(const uint128& a, const uint128& b)
    {
        return {a.high - b.high - (a.low < b.low ? 1U : 0U), a.low - b.low};
    }
    friend bool operator<(const uint128& a, const uint128& b)
    {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    }
};

// (-1)^negative * significand * 2^exponent with the significand's top bit
// at bit 63, or zero (always +0, as the general arithmetic has it). The
// exponent has no bound a search can reach.
struct short_binary {
    bool negative = false;
    int exponent = 0;
    std::uint64_t significand = 0;

    bool is_zero() const { return significand == 0; }
    // One more than the exponent of the leading bit: 2^(top-1) <= |v| < 2^top.
    int top() const { return exponent + 64; }

    static short_binary from_double(double d)
    {
        short_binary r;
        // From the bits where it can: frexp and ldexp cost more than the
        // arithmetic.
        double_parts p;
        if (parts_of(d, p)) {
            r.significand = p.significand << 11U;
            r.exponent = p.exponent - 11;
            r.negative = p.negative;
            return r;
        }
        if (std::fpclassify(d) == FP_ZERO) {
            return r;
        }
        int e = 0;
        const double m = std::frexp(std::fabs(d), &e);
        r.significand = static_cast<std::uint64_t>(std::ldexp(m, 64 - 11)) << 11U; // 53 bits, exact
        r.exponent = e - 64;
        r.negative = d < 0.0;
        return r;
    }

    // The magnitude m * 2^e, plus a sticky part below m's least bit where
    // `sticky` (a nonzero remainder too small to reach any rounding
    // position), rounded to `precision` bits (1 to 64), to nearest with ties
    // to even.
    static short_binary rounded(bool negative, uint128 m, int e, bool sticky, int precision)
    {
        short_binary r;
        if (m.is_zero()) {
            return r;
        }
        const int length = m.bit_length();
        const int shift = length - precision;
        std::uint64_t kept = 0;
        if (shift <= 0) {
            kept = m.low << static_cast<unsigned>(64 - length);
            r.exponent = e + length - 64;
        } else {
            uint128 q = m.shifted_right(shift);
            // As the general rounding does: the bits below the half read
            // only where they decide.
            const bool half = m.bit(shift - 1);
            int exponent = e + shift;
            if (half && (q.bit(0) || sticky || m.any_below(shift - 1))) {
                q = q + uint128{0, 1};
                if (q.bit_length() > precision) { // carried into a new bit: a power of two
                    q = q.shifted_right(1);
                    ++exponent;
                }
            }
            kept = q.low << static_cast<unsigned>(64 - precision);
            r.exponent = exponent + precision - 64;
        }
        r.significand = kept;
        r.negative = negative;
        return r;
    }

    static short_binary product(const short_binary& a, const short_binary& b, int precision)
    {
        if (a.is_zero() || b.is_zero()) {
            return {};
        }
        return rounded(a.negative != b.negative, uint128::product(a.significand, b.significand),
                       a.exponent + b.exponent, false, precision);
    }

    // The larger operand's significand is placed 62 bits up, leaving room
    // for the carry; the smaller one, shifted down to it, is exact while
    // the leading bits are at most 62 apart. Further apart, the bits it
    // loses are replaced by one sticky bit at the bottom, which lies at
    // least 60 bits below any rounding position of the sum (the sum keeps
    // its top within two bits of the larger operand's), so it decides only
    // what a nonzero remainder decides.
    static short_binary sum(const short_binary& first, const short_binary& second, int precision)
    {
        if (first.is_zero()) {
            return second.is_zero()
                       ? second
                       : rounded(second.negative, {0, second.significand}, second.exponent, false, precision);
        }
        if (second.is_zero()) {
            return rounded(first.negative, {0, first.significand}, first.exponent, false, precision);
        }
        const bool second_larger = second.exponent > first.exponent ||
                                   (second.exponent == first.exponent && second.significand > first.significand);
        const short_binary& a = second_larger ? second : first;
        const short_binary& b = second_larger ? first : second;
        const int apart = a.top() - b.top();
        const uint128 large = uint128{0, a.significand}.shifted_left(62);
        uint128 small;
        bool sticky = false;
        if (apart <= 62) {
            small = uint128{0, b.significand}.shifted_left(62 - apart);
        } else if (apart < 126) {
            const uint128 placed = uint128{0, b.significand}.shifted_left(62);
            small = placed.shifted_right(apart);
            sticky = placed.any_below(apart);
        } else {
            sticky = true;
        }
        const int e = a.exponent - 62;
        if (a.negative == b.negative) {
            return rounded(a.negative, large + small, e, sticky, precision);
        }
        // |a| > |b| unless they are equal, whose difference is +0.
        const uint128 difference = large - small;
        if (difference.is_zero() && !sticky) {
            return {};
        }
        if (sticky) {
            // The true difference lies just below this one: one unit less,
            // with the remainder sticky, is the same for rounding (see above).
            return rounded(a.negative, difference - uint128{0, 1}, e, true, precision);
        }
        return rounded(a.negative, difference, e, false, precision);
    }

    // -1, 0 or 1 as a < b, a == b or a > b.
    friend int compare(const short_binary& a, const short_binary& b)
    {
        if (a.is_zero() && b.is_zero()) {
            return 0;
        }
        if (a.is_zero()) {
            return b.negative ? 1 : -1;
        }
        if (b.is_zero() || a.negative != b.negative) {
            return a.negative ? -1 : 1;
        }
        const int sign = a.negative ? -1 : 1;
        if (a.exponent != b.exponent) {
            return a.exponent > b.exponent ? sign : -sign;
        }
        if (a.significand != b.significand) {
            return a.significand > b.significand ? sign : -sign;
        }
        return 0;
    }
    friend bool operator>(const short_binary& a, const short_binary& b) { return compare(a, b) > 0; }
    friend bool operator>=(const short_binary& a, const short_binary& b) { return compare(a, b) >= 0; }
    friend bool operator<(const short_binary& a, const short_binary& b) { return compare(a, b) < 0; }
    friend bool operator==(const short_binary& a, const short_binary& b) { return compare(a, b) == 0; }

    // The same value in the general arithmetic.
    binary exactly() const
    {
        binary r;
        if (is_zero()) {
            return r;
        }
        r.significand = binary::significand_type::from(significand);
        r.exponent = exponent;
        r.negative = negative;
        return r;
    }
};

} // namespace tools::exact
