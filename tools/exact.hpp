#pragma once

// Exact binary arithmetic for studying the search's roundings: products and
// sums of doubles carried without error, then rounded to any precision p.
// Portable C++ with 32-bit limbs, so that it gives the same answers on every
// target, whatever its long double is.

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tools::exact {

// A value this arithmetic cannot hold is a fault in its caller: it stops
// with a message rather than give a wrong answer.
[[noreturn]] inline void refuse(const char* why)
{
    static_cast<void>(std::fprintf(stderr, "exact arithmetic: %s\n", why));
    std::abort();
}

// The tool whose input this arithmetic serves, if any (its main sets it).
// A value wider than the arithmetic holds is then no fault of the caller's
// but a start beyond its reach: the tool refuses it, with one line and
// status 2, instead of aborting.
inline const char* refusing_tool = nullptr;

[[noreturn]] inline void cannot_hold(const char* why)
{
    if (refusing_tool != nullptr) {
        static_cast<void>(std::fprintf(stderr, "%s: this start's run is beyond the exact arithmetic's reach (%s)\n",
                                       refusing_tool, why));
        std::exit(2);
    }
    refuse(why);
}

// A finite nonzero double as (-1)^negative * significand * 2^exponent with a
// significand of 53 bits, a subnormal's shifted up to that length, as frexp
// and ldexp give it, but from its bits. False for zero, an infinity or NaN,
// and wherever double is not IEEE binary64, for the caller's own way.
struct double_parts {
    bool negative = false;
    int exponent = 0;
    std::uint64_t significand = 0;
};

inline bool parts_of(double d, double_parts& out)
{
    if constexpr (std::numeric_limits<double>::is_iec559 && sizeof(double) == sizeof(std::uint64_t)) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        const auto biased = static_cast<int>((bits >> 52U) & 0x7ffU);
        std::uint64_t m = bits & ((std::uint64_t{1} << 52U) - 1U);
        if ((biased == 0 && m == 0) || biased == 0x7ff) {
            return false;
        }
        int e = biased - 1075;
        if (biased != 0) {
            m |= std::uint64_t{1} << 52U;
        } else {
            e = -1074;
            while ((m >> 52U) == 0) {
                m <<= 1U;
                --e;
            }
        }
        out.negative = (bits >> 63U) != 0;
        out.exponent = e;
        out.significand = m;
        return true;
    }
    return false;
}

// Copies or clears n limbs: the few a value usually holds. Compilers would
// make each such loop a call to memmove or memset, which costs far more
// than the copy itself, and the tools' CMakeLists.txt tells them not to.
inline void copy_limbs(std::uint32_t* to, const std::uint32_t* from, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        to[i] = from[i];
    }
}

inline void clear_limbs(std::uint32_t* to, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        to[i] = 0;
    }
}

// An unsigned integer of Limbs 32-bit limbs, least significant first. It
// keeps count of the limbs in use, so that each operation costs what its
// operands' bits do, not what the widest value would: most values the
// emulation meets fill a few limbs of many. Only the limbs below `used` hold
// anything: the others are neither cleared when a value is made nor copied
// with it, and nothing reads them. Limbs are shifted as 32-bit words, which
// a 32-bit machine shifts in one instruction and a 64-bit word in several.
template <std::size_t Limbs>
struct wide_uint {
    std::array<std::uint32_t, Limbs> limb;
    std::size_t used = 0;

    // Not `= default`: that would clear every limb wherever a value is
    // value-initialised, as `wide_uint{}` and `binary{}` are.
    // NOLINTNEXTLINE(modernize-use-equals-default)
    wide_uint() {}
    // A move is a copy: the limbs are the value's own, in no storage of
    // their own to hand over.
    wide_uint(const wide_uint& other) : used(other.used) { copy_limbs(limb.data(), other.limb.data(), used); }
    wide_uint(wide_uint&& other) noexcept : used(other.used) { copy_limbs(limb.data(), other.limb.data(), used); }
    wide_uint& operator=(const wide_uint& other)
    {
        if (this != &other) {
            used = other.used;
            copy_limbs(limb.data(), other.limb.data(), used);
        }
        return *this;
    }
    wide_uint& operator=(wide_uint&& other) noexcept { return *this = other; }

    static constexpr int bits = static_cast<int>(Limbs * 32);

    bool is_zero() const { return used == 0; }

    // Position of the highest set bit plus one; 0 for zero.
    int bit_length() const { return used == 0 ? 0 : static_cast<int>((used - 1) * 32) + bits_in(limb[used - 1]); }

    // The length of a nonzero limb, by the compiler's count of leading zeros
    // where it has one: the emulation asks for it in every operation.
    static int bits_in(std::uint32_t v)
    {
#if defined(__GNUC__)
        return 32 - __builtin_clz(v);
#else
        int n = 0;
        for (; v != 0; v >>= 1U) {
            ++n;
        }
        return n;
#endif
    }

    bool bit(int position) const
    {
        if (position < 0 || position >= bits) {
            return false;
        }
        const auto p = static_cast<std::size_t>(position);
        return p / 32 < used && ((limb[p / 32] >> (p % 32)) & 1U) != 0;
    }

    // Whether any bit below `position` is set.
    bool any_below(int position) const
    {
        for (int i = 0; i < position && static_cast<std::size_t>(i) / 32 < used; i += 32) {
            const std::uint32_t l = limb[static_cast<std::size_t>(i) / 32];
            const int width = position - i;
            const std::uint32_t mask = width >= 32 ? 0xFFFFFFFFU : ((1U << static_cast<unsigned>(width)) - 1U);
            if ((l & mask) != 0) {
                return true;
            }
        }
        return false;
    }

    static wide_uint from(std::uint64_t v)
    {
        wide_uint r;
        r.limb[0] = static_cast<std::uint32_t>(v);
        r.used = 1;
        if constexpr (Limbs > 1) {
            r.limb[1] = static_cast<std::uint32_t>(v >> 32U);
            r.used = 2;
        }
        r.trim();
        return r;
    }

    // Limb i, or zero from `used` up, the array's end included.
    std::uint32_t at(std::size_t i) const
    {
        return i < used ? limb[i] : 0U;
    }

    // Bits shifted past either end are dropped; callers keep within range.
    // Each limb is formed from two, with no test inside the loops: the
    // emulation shifts at every sum and every rounding.
    wide_uint shifted_left(int n) const
    {
        // A sum aligns both operands, and one of them never moves.
        if (n == 0) {
            return *this;
        }
        wide_uint r;
        const auto words = static_cast<std::size_t>(n / 32);
        if (used == 0 || words >= Limbs) {
            return r;
        }
        const auto rest = static_cast<unsigned>(n % 32);
        const std::size_t kept = std::min(used, Limbs - words);
        clear_limbs(r.limb.data(), words);
        if (rest == 0) {
            copy_limbs(r.limb.data() + words, limb.data(), kept);
            r.used = kept + words;
        } else {
            std::uint32_t below = 0; // the bits the previous limb carries up
            for (std::size_t i = 0; i < kept; ++i) {
                r.limb[i + words] = (limb[i] << rest) | below;
                below = limb[i] >> (32U - rest);
            }
            r.used = kept + words;
            if (r.used < Limbs) {
                r.limb[r.used++] = below;
            }
        }
        r.trim();
        return r;
    }

    wide_uint shifted_right(int n) const
    {
        wide_uint r;
        const auto words = static_cast<std::size_t>(n / 32);
        if (words >= used) {
            return r;
        }
        const auto rest = static_cast<unsigned>(n % 32);
        const std::size_t count = used - words;
        if (rest == 0) {
            copy_limbs(r.limb.data(), limb.data() + words, count);
        } else {
            for (std::size_t i = 0; i + 1 < count; ++i) {
                r.limb[i] = (limb[i + words] >> rest) | (limb[i + words + 1] << (32U - rest));
            }
            r.limb[count - 1] = limb[used - 1] >> rest;
        }
        r.used = count;
        r.trim();
        return r;
    }

    // Adds one in place: a rounding up, whose carry seldom passes a limb.
    void increment()
    {
        for (std::size_t i = 0; i < used; ++i) {
            if (++limb[i] != 0) {
                return;
            }
        }
        if (used < Limbs) {
            limb[used++] = 1;
        }
    }

    friend int compare(const wide_uint& a, const wide_uint& b)
    {
        if (a.used != b.used) {
            return a.used < b.used ? -1 : 1;
        }
        for (std::size_t i = a.used; i-- > 0;) {
            if (a.limb[i] != b.limb[i]) {
                return a.limb[i] < b.limb[i] ? -1 : 1;
            }
        }
        return 0;
    }

    friend wide_uint operator+(const wide_uint& a, const wide_uint& b)
    {
        const wide_uint& longer = a.used >= b.used ? a : b;
        const wide_uint& shorter = a.used >= b.used ? b : a;
        wide_uint r;
        std::uint64_t carry = 0;
        std::size_t i = 0;
        for (; i < shorter.used; ++i) {
            const std::uint64_t s = static_cast<std::uint64_t>(longer.limb[i]) + shorter.limb[i] + carry;
            r.limb[i] = static_cast<std::uint32_t>(s);
            carry = s >> 32U;
        }
        for (; i < longer.used; ++i) {
            const std::uint64_t s = static_cast<std::uint64_t>(longer.limb[i]) + carry;
            r.limb[i] = static_cast<std::uint32_t>(s);
            carry = s >> 32U;
        }
        r.used = longer.used;
        if (carry != 0 && r.used < Limbs) {
            r.limb[r.used++] = static_cast<std::uint32_t>(carry);
        }
        return r;
    }

    // a - b for a >= b.
    friend wide_uint operator-(const wide_uint& a, const wide_uint& b)
    {
        wide_uint r;
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < a.used; ++i) {
            // Wraps below zero, leaving the top bit set: the borrow.
            const std::uint64_t d = static_cast<std::uint64_t>(a.limb[i]) - b.at(i) - borrow;
            r.limb[i] = static_cast<std::uint32_t>(d);
            borrow = d >> 63U;
        }
        r.used = a.used;
        r.trim();
        return r;
    }

    // The low Limbs limbs of the product; callers keep it within range.
    // Each row adds into the limbs the rows before it wrote, the first row
    // writes its own, and each row's carry goes to a limb none has written.
    friend wide_uint operator*(const wide_uint& a, const wide_uint& b)
    {
        wide_uint r;
        if (a.used == 0 || b.used == 0) {
            return r;
        }
        r.used = std::min(Limbs, a.used + b.used);
        for (std::size_t i = 0; i < a.used; ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < b.used && i + j < Limbs; ++j) {
                const std::uint64_t below = i == 0 ? 0U : r.limb[i + j];
                const std::uint64_t t = static_cast<std::uint64_t>(a.limb[i]) * b.limb[j] + below + carry;
                r.limb[i + j] = static_cast<std::uint32_t>(t);
                carry = t >> 32U;
            }
            if (i + b.used < Limbs) {
                r.limb[i + b.used] = static_cast<std::uint32_t>(carry);
            }
        }
        r.trim();
        return r;
    }

    // Division by a small divisor: the quotient, with the remainder returned
    // through `remainder`.
    wide_uint divided(std::uint32_t divisor, std::uint32_t& remainder) const
    {
        wide_uint q;
        std::uint64_t rest = 0;
        for (std::size_t i = used; i-- > 0;) {
            const std::uint64_t cur = (rest << 32U) | limb[i];
            q.limb[i] = static_cast<std::uint32_t>(cur / divisor);
            rest = cur % divisor;
        }
        remainder = static_cast<std::uint32_t>(rest);
        q.used = used;
        q.trim();
        return q;
    }

private:
    void trim()
    {
        while (used > 0 && limb[used - 1] == 0) {
            --used;
        }
    }
};

// The widest precision studied: IEEE binary128's 113 bits, the widest long
// double there is. round_to refuses more.
inline constexpr int max_precision = 113;

// A binary floating-point number with an unbounded exponent and a wide
// significand: (-1)^negative * significand * 2^exponent, in Limbs 32-bit
// limbs. Products are exact while the two significands' lengths fit the
// significand together; sums are exact up to the sticky reduction described
// at operator+, and anything that would not fit is refused.
template <std::size_t Limbs, int StickyGap>
struct basic_binary {
    using significand_type = wide_uint<Limbs>;
    static constexpr int capacity = significand_type::bits;

    bool negative = false;
    int exponent = 0;
    significand_type significand;

    bool is_zero() const { return significand.is_zero(); }

    // One more than the exponent of the leading bit: 2^(top-1) <= |v| < 2^top.
    int top() const { return exponent + significand.bit_length(); }

    basic_binary magnitude() const
    {
        basic_binary r = *this;
        r.negative = false;
        return r;
    }

    static basic_binary from_double(double d)
    {
        basic_binary r;
        // From the bits where it can: frexp is a library call, in software
        // where the machine has no floating point, and the emulation takes
        // a double at every operation.
        double_parts p;
        if (parts_of(d, p)) {
            r.significand = significand_type::from(p.significand);
            r.exponent = p.exponent;
            r.negative = p.negative;
            return r;
        }
        if (std::fpclassify(d) == FP_ZERO) {
            return r;
        }
        int e = 0;
        const double m = std::frexp(std::fabs(d), &e);
        // m * 2^53 is an integer of at most 53 bits: exact.
        r.significand = significand_type::from(static_cast<std::uint64_t>(std::ldexp(m, 53)));
        r.exponent = e - 53;
        r.negative = d < 0.0;
        return r;
    }

    friend basic_binary operator*(const basic_binary& a, const basic_binary& b)
    {
        if (a.significand.bit_length() + b.significand.bit_length() > capacity) {
            cannot_hold("a product wider than the significand");
        }
        basic_binary r;
        r.significand = a.significand * b.significand;
        r.exponent = a.exponent + b.exponent;
        r.negative = !r.significand.is_zero() && a.negative != b.negative;
        return r;
    }

    // Exact when the operands' leading bits are at most StickyGap apart.
    // Beyond that the smaller operand lies below every rounding position of
    // a result of up to StickyGap / 2 bits, and it is replaced by a single
    // bit of the same sign far below them: the sum then rounds exactly as
    // the true sum does, and compares with any value of up to that many bits
    // exactly as the true sum does. A sum whose aligned operands would not
    // fit the significand is refused, never truncated.
    friend basic_binary operator+(const basic_binary& x, const basic_binary& y)
    {
        if (x.is_zero()) {
            return y;
        }
        if (y.is_zero()) {
            return x;
        }
        // a the operand with the higher leading bit, b the other or the
        // bit that stands for it; taken by reference, as a sum takes two
        // values and copies neither.
        const bool y_higher = x.top() < y.top();
        const basic_binary& a = y_higher ? y : x;
        const basic_binary& lower = y_higher ? x : y;
        basic_binary sticky;
        if (a.top() - lower.top() > StickyGap) {
            sticky.negative = lower.negative;
            sticky.significand = significand_type::from(1);
            sticky.exponent = a.top() - StickyGap - 2;
        }
        const basic_binary& b = sticky.is_zero() ? lower : sticky;
        const int base = a.exponent < b.exponent ? a.exponent : b.exponent;
        // One bit to spare for the carry.
        if (a.top() - base >= capacity) {
            cannot_hold("a sum wider than the significand: an operand has more bits than it can align");
        }
        // The operand whose lowest bit is the base stays where it is.
        const bool a_at_base = a.exponent == base;
        const significand_type moved =
            a_at_base ? b.significand.shifted_left(b.exponent - base) : a.significand.shifted_left(a.exponent - base);
        const significand_type& sa = a_at_base ? a.significand : moved;
        const significand_type& sb = a_at_base ? moved : b.significand;
        basic_binary r;
        r.exponent = base;
        if (a.negative == b.negative) {
            r.significand = sa + sb;
            r.negative = a.negative;
        } else {
            const int order = compare(sa, sb);
            if (order == 0) {
                return basic_binary{}; // +0, as round to nearest gives
            }
            r.significand = order > 0 ? sa - sb : sb - sa;
            r.negative = order > 0 ? a.negative : b.negative;
        }
        return r;
    }

    friend basic_binary operator-(const basic_binary& a, basic_binary b)
    {
        b.negative = !b.negative && !b.is_zero();
        return a + b;
    }

    // -1, 0 or 1 as a < b, a == b or a > b.
    friend int compare(const basic_binary& a, const basic_binary& b)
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
        if (a.top() != b.top()) {
            return a.top() > b.top() ? sign : -sign;
        }
        // Same leading bit: align the lower end. The shift is at most the
        // difference in the significands' lengths, so it stays in range.
        const int base = a.exponent < b.exponent ? a.exponent : b.exponent;
        return sign *
               compare(a.significand.shifted_left(a.exponent - base), b.significand.shifted_left(b.exponent - base));
    }

    friend bool operator>(const basic_binary& a, const basic_binary& b) { return compare(a, b) > 0; }
    friend bool operator>=(const basic_binary& a, const basic_binary& b) { return compare(a, b) >= 0; }
    friend bool operator<(const basic_binary& a, const basic_binary& b) { return compare(a, b) < 0; }
    friend bool operator==(const basic_binary& a, const basic_binary& b) { return compare(a, b) == 0; }
};

// The emulation's arithmetic: 384 bits, which hold a product of two
// max_precision-bit values and align two of them StickyGap = 2 * 113 + 12
// bits apart; so every operation of a computation rounded to at most
// max_precision bits is exact or rounds exactly.
using binary = basic_binary<12, 2 * max_precision + 12>;

// Long double values taken exactly, for gaps between them: 2560 bits, which
// hold any IBM double-double, whose low double may lie anywhere down to the
// least subnormal, and align any two doubles' worth without reduction.
using long_binary = basic_binary<80, 1200>;
// v rounded to a multiple of 2^lsb, to nearest with ties to even.
template <std::size_t Limbs, int StickyGap>
basic_binary<Limbs, StickyGap> round_at(const basic_binary<Limbs, StickyGap>& v, int lsb)
{
    using value = basic_binary<Limbs, StickyGap>;
    if (v.is_zero() || v.exponent >= lsb) {
        return v;
    }
    const int shift = lsb - v.exponent;
    if (shift > v.significand.bit_length()) { // below half of 2^lsb: to zero
        return value{};
    }
    value r;
    r.negative = v.negative;
    r.exponent = lsb;
    r.significand = v.significand.shifted_right(shift);
    // The bits below the half are read only where they decide: a half
    // above an even result, which they make a tie or more.
    const bool half = v.significand.bit(shift - 1);
    if (half && (r.significand.bit(0) || v.significand.any_below(shift - 1))) {
        const int length = r.significand.bit_length();
        r.significand.increment();
        if (length > 0 && r.significand.bit_length() > length) { // carried into a new bit: a power of two
            r.significand = r.significand.shifted_right(1);
            ++r.exponent;
        }
    }
    if (r.significand.is_zero()) {
        return value{};
    }
    return r;
}

// v rounded to `precision` significant bits, to nearest with ties to even,
// with no bound on the exponent. Precisions from 1 to max_precision only:
// wider ones would not stay exact in the operations that follow.
inline binary round_to(const binary& v, int precision)
{
    if (precision < 1 || precision > max_precision) {
        refuse("a precision outside 1 to 113 bits");
    }
    const int length = v.significand.bit_length();
    if (length <= precision) {
        return v;
    }
    return round_at(v, v.top() - precision);
}

// v rounded to an IEEE format of `precision` bits whose least normal
// exponent is `emin` (the least positive normal number is 2^emin): below
// it, to the format's subnormal spacing 2^(emin - precision + 1).
inline binary round_to_format(const binary& v, int precision, int emin)
{
    if (v.is_zero()) {
        return v;
    }
    const int lsb = std::max(v.top() - precision, emin - precision + 1);
    return v.significand.bit_length() <= precision && v.exponent >= lsb ? v : round_at(v, lsb);
}

// A long double, exactly. Long double arithmetic only, never the math
// library's long double functions: where long double's format is chosen by
// a flag (-mlong-double-64, -mlong-double-128) the C library still expects
// its own.
inline long_binary from_long_double(long double v)
{
    long_binary r;
    // NaN first: it is neither below nor above zero, and would pass for one.
    if (!(v <= LDBL_MAX && v >= -LDBL_MAX)) {
        refuse("an infinite or NaN long double");
    }
    if (!(v < 0.0L) && !(v > 0.0L)) {
        return r;
    }
    r.negative = v < 0.0L;
    long double rest = r.negative ? -v : v;
#if LDBL_MANT_DIG == 106
    // IBM double-double is the sum of two doubles, each taken exactly; the
    // high one is the value rounded to double, and the rest is then a double.
    const double high = static_cast<double>(rest);
    const double low = static_cast<double>(rest - static_cast<long double>(high));
    const long_binary sum = long_binary::from_double(high) + long_binary::from_double(low);
    r.significand = sum.significand;
    r.exponent = sum.exponent;
#else
    // An IEEE format: scaled by powers of two (exact) into [1, 2^64), then
    // taken 64 bits at a time, each the integer part of what is left.
    constexpr long double two_64 = 18446744073709551616.0L;
    int exponent = 0;
    while (rest >= two_64) {
        rest /= two_64;
        exponent += 64;
    }
    while (rest < 1.0L) {
        rest *= two_64;
        exponent -= 64;
    }
    for (int chunk = 0; chunk < 4 && rest > 0.0L; ++chunk) {
        const auto digits = static_cast<std::uint64_t>(rest);
        rest = (rest - static_cast<long double>(digits)) * two_64;
        r.significand = r.significand.shifted_left(64) + long_binary::significand_type::from(digits);
        r.exponent = exponent - 64 * chunk;
    }
    if (rest > 0.0L) {
        cannot_hold("a long double with more than 256 significant bits");
    }
#endif
    return r;
}

// v rounded to double, scaled by 2^-scale; for showing a ratio of two exact
// values whose exponents lie outside double's range, and for taking a value
// of at most 53 bits in double's range as the double it is (scale 0).
template <std::size_t Limbs, int StickyGap>
double to_double(const basic_binary<Limbs, StickyGap>& v, int scale = 0)
{
    using value = basic_binary<Limbs, StickyGap>;
    if (v.is_zero()) {
        return 0.0;
    }
    // To 53 bits first: the shortened significand fits 64 bits and ldexp is
    // then exact (unless the result is subnormal, where it rounds once more).
    const int length = v.significand.bit_length();
    const int shift = length > 53 ? length - 53 : 0;
    typename value::significand_type kept = v.significand.shifted_right(shift);
    const bool half = shift > 0 && v.significand.bit(shift - 1);
    if (half && (kept.bit(0) || (shift > 1 && v.significand.any_below(shift - 1)))) {
        kept.increment();
    }
    const std::uint64_t bits = static_cast<std::uint64_t>(kept.at(0)) | (static_cast<std::uint64_t>(kept.at(1)) << 32U);
    const int exponent = v.exponent + shift - scale;
    if constexpr (std::numeric_limits<double>::is_iec559 && sizeof(double) == sizeof(std::uint64_t)) {
        // A normal double from its bits, where ldexp would cost more than
        // the rounding (a library call, in software on some machines); ldexp
        // below for the rest, subnormals among them.
        const int kept_length = kept.bit_length();
        const int biased = exponent + kept_length - 1 + 1023;
        if (kept_length >= 1 && kept_length <= 54 && biased >= 1 && biased <= 2046) {
            const std::uint64_t m = kept_length == 54 ? bits >> 1U : bits << static_cast<unsigned>(53 - kept_length);
            std::uint64_t word = (static_cast<std::uint64_t>(biased) << 52U) | (m & ((std::uint64_t{1} << 52U) - 1U));
            if (v.negative) {
                word |= std::uint64_t{1} << 63U;
            }
            double d = 0;
            std::memcpy(&d, &word, sizeof d);
            return d;
        }
    }
    const double magnitude = std::ldexp(static_cast<double>(bits), exponent);
    return v.negative ? -magnitude : magnitude;
}

} // namespace tools::exact
