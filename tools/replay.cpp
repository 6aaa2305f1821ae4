#include "replay.hpp"

#include "exact.hpp"
#include <find_minimum/objective.hpp>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

namespace tools::replay {

namespace {

using exact::binary;
using minimiser::search_point;

// A value of an IEEE format of `Precision` bits whose normal numbers have
// exponents from Emin to Emax (2^Emin <= |v| < 2^(Emax + 1)), every result
// rounded to nearest, ties to even. Exact for every result in the normal
// range; a result outside it (where the format would go subnormal, or
// overflow) is marked, and the mark travels with everything computed from
// it, since the emulation then no longer follows the format.
template <int Precision, int Emin, int Emax>
struct ieee {
    binary v;
    bool out_of_range = false;

    ieee() = default;
    explicit ieee(double d) : v(binary::from_double(d)) { mark(); }

    static ieee rounded(const binary& exact_value, bool inherited)
    {
        ieee r;
        r.v = exact::round_to(exact_value, Precision);
        r.out_of_range = inherited;
        r.mark();
        return r;
    }

    void mark()
    {
        if (!v.is_zero()) {
            const int exponent = v.top() - 1;
            out_of_range = out_of_range || exponent < Emin || exponent > Emax;
        }
    }

    friend ieee operator+(const ieee& a, const ieee& b) { return rounded(a.v + b.v, a.out_of_range || b.out_of_range); }
    friend ieee operator-(const ieee& a, const ieee& b) { return rounded(a.v - b.v, a.out_of_range || b.out_of_range); }
    friend ieee operator*(const ieee& a, const ieee& b) { return rounded(a.v * b.v, a.out_of_range || b.out_of_range); }
    friend ieee operator-(ieee a)
    {
        a.v.negative = !a.v.negative && !a.v.is_zero();
        return a;
    }
    friend bool operator>(const ieee& a, const ieee& b) { return a.v > b.v; }
    friend bool operator>=(const ieee& a, const ieee& b) { return a.v >= b.v; }
    friend bool operator==(const ieee& a, const ieee& b) { return a.v == b.v; }
};

// A value of at most 53 significant bits, as the double it is.
double as_double(const binary& v)
{
    if (v.is_zero()) {
        return 0.0;
    }
    const auto significand = static_cast<double>(static_cast<std::uint64_t>(v.significand.limb[0]) |
                                                 (static_cast<std::uint64_t>(v.significand.limb[1]) << 32U));
    const double magnitude = std::ldexp(significand, v.exponent);
    return v.negative ? -magnitude : magnitude;
}

template <int Precision, int Emin, int Emax>
double to_double(const ieee<Precision, Emin, Emax>& a)
{
    // Where the format is wider than double this is the second rounding
    // that x87 and binary128 code makes: first to the format, then to double.
    return as_double(exact::round_to(a.v, DBL_MANT_DIG));
}

using binary64 = ieee<53, -1022, 1023>;
using x87 = ieee<64, -16382, 16383>;
using binary128 = ieee<113, -16382, 16383>;

// binary64 in the machine's own doubles, where they are that (no excess
// precision): each operation then rounds exactly as binary64 does, and is
// far cheaper than the exact arithmetic. A result outside the normal range is
// marked, as for the emulated formats.
struct native_binary64 {
    double v = 0.0;
    bool out_of_range = false;

    native_binary64() = default;
    explicit native_binary64(double d) : v(d) { mark(); }
    native_binary64(double d, bool inherited) : v(d), out_of_range(inherited) { mark(); }

    void mark()
    {
        const double m = std::fabs(v);
        out_of_range = out_of_range || !(m <= DBL_MAX) || (m < DBL_MIN && m > 0.0);
    }

    friend native_binary64 operator+(const native_binary64& a, const native_binary64& b)
    {
        return {a.v + b.v, a.out_of_range || b.out_of_range};
    }
    friend native_binary64 operator-(const native_binary64& a, const native_binary64& b)
    {
        return {a.v - b.v, a.out_of_range || b.out_of_range};
    }
    friend native_binary64 operator*(const native_binary64& a, const native_binary64& b)
    {
        return {a.v * b.v, a.out_of_range || b.out_of_range};
    }
    friend native_binary64 operator-(native_binary64 a)
    {
        a.v = -a.v;
        return a;
    }
    friend bool operator>(const native_binary64& a, const native_binary64& b) { return a.v > b.v; }
    friend bool operator>=(const native_binary64& a, const native_binary64& b) { return a.v >= b.v; }
    friend bool operator==(const native_binary64& a, const native_binary64& b) { return !(a.v < b.v) && !(a.v > b.v); }
    bool is_zero() const { return !(v < 0.0) && !(v > 0.0); }
};

#if FLT_EVAL_METHOD == 0
bool is_zero(const native_binary64& a)
{
    return a.is_zero();
}
#else
bool is_zero(const binary64& a)
{
    return a.v.is_zero();
}
#endif

#if FLT_EVAL_METHOD == 0
// The same in the machine's doubles, by Dekker's exact product: each factor
// split into two halves of 26 bits, whose products are exact. Exact unless a
// product overflows or underflows, which is marked out of range.
native_binary64 product_error(const native_binary64& a, const native_binary64& c, const native_binary64& t)
{
    constexpr double splitter = 134217729.0; // 2^27 + 1
    const auto split = [](double v, double& high, double& low) {
        const double p = splitter * v;
        high = p - (p - v);
        low = v - high;
    };
    double ah = 0;
    double al = 0;
    double ch = 0;
    double cl = 0;
    split(a.v, ah, al);
    split(c.v, ch, cl);
    const double error = (((ah * ch - t.v) + ah * cl) + al * ch) + al * cl;
    const double m = std::fabs(t.v);
    const bool risky = m > 0x1p995 || (m > 0.0 && m < 0x1p-969) || std::fabs(a.v) > 0x1p995 || std::fabs(c.v) > 0x1p995;
    return {error, a.out_of_range || c.out_of_range || t.out_of_range || risky};
}
#else
// a * c - t for t = a * c rounded, rounded once: the product's rounding
// error, which is itself a double. Exactly, in the exact arithmetic.
binary64 product_error(const binary64& a, const binary64& c, const binary64& t)
{
    return binary64::rounded(a.v * c.v - t.v, a.out_of_range || c.out_of_range || t.out_of_range);
}
#endif

// IBM double-double as libgcc computes it: a pair of doubles, each operation
// a fixed sequence of binary64 operations (libgcc's __gcc_qadd and
// __gcc_qmul, the latter with a fused multiply-subtract), replayed in Double
// arithmetic that rounds exactly as binary64 does, so that any machine can
// replay it.
template <class Double>
struct double_double {
    Double hi;
    Double lo;

    double_double() = default;
    explicit double_double(double d) : hi(d), lo(0.0) {}
    double_double(Double h, Double l) : hi(h), lo(l) {}

    bool out_of_range() const { return hi.out_of_range || lo.out_of_range; }
};

// libgcc's __gcc_qadd(a, aa, c, cc), in its order of operations; the
// branch for an infinite sum is left out, as a sum that large is marked out
// of range first.
template <class Double>
double_double<Double> operator+(const double_double<Double>& x, const double_double<Double>& y)
{
    const Double& a = x.hi;
    const Double& aa = x.lo;
    const Double& c = y.hi;
    const Double& cc = y.lo;
    const Double z = a + c;
    const Double q = a - z;
    const Double zz = (((q + c) + (a - (q + z))) + aa) + cc;
    if (is_zero(zz)) {
        return {z, Double(0.0)};
    }
    const Double xh = z + zz;
    const Double xl = (z - xh) + zz;
    return {xh, xl};
}

// __gcc_qsub(a, aa, c, cc) is __gcc_qadd(a, aa, -c, -cc).
template <class Double>
double_double<Double> operator-(const double_double<Double>& a, const double_double<Double>& b)
{
    return a + double_double<Double>{-b.hi, -b.lo};
}

// libgcc's __gcc_qmul(a, b, c, d).
template <class Double>
double_double<Double> operator*(const double_double<Double>& x, const double_double<Double>& y)
{
    const Double& a = x.hi;
    const Double& b = x.lo;
    const Double& c = y.hi;
    const Double& d = y.lo;
    const Double t = a * c;
    if (is_zero(t)) {
        return {t, Double(0.0)};
    }
    Double tau = product_error(a, c, t);
    const Double v = a * d;
    const Double w = b * c;
    tau = tau + (v + w);
    const Double u = t + tau;
    const Double xl = (t - u) + tau;
    return {u, xl};
}

// As the hardware compares them: the high doubles, and where they are
// equal the low ones.
template <class Double>
bool operator>(const double_double<Double>& a, const double_double<Double>& b)
{
    return a.hi > b.hi || (a.hi == b.hi && a.lo > b.lo);
}

template <class Double>
bool operator>=(const double_double<Double>& a, const double_double<Double>& b)
{
    return a.hi > b.hi || (a.hi == b.hi && a.lo >= b.lo);
}

// The pair's sum rounded to double: the high double, for a pair libgcc made.
#if FLT_EVAL_METHOD == 0
double to_double(const double_double<native_binary64>& a)
{
    return a.hi.v + a.lo.v;
}
#else
double to_double(const double_double<binary64>& a)
{
    return as_double(exact::round_to(a.hi.v + a.lo.v, DBL_MANT_DIG));
}
#endif

template <class Double>
bool out_of_range(const double_double<Double>& v)
{
    return v.out_of_range();
}

// The machine's doubles where they round as binary64 does, the exact
// arithmetic where they are evaluated in excess precision (x87, m68k).
#if FLT_EVAL_METHOD == 0
using ibm_double_double = double_double<native_binary64>;
#else
using ibm_double_double = double_double<binary64>;
#endif

template <int Precision, int Emin, int Emax>
bool out_of_range(const ieee<Precision, Emin, Emax>& v)
{
    return v.out_of_range;
}

template <class Number>
replayed replay_in(search_point start, std::uint64_t step_limit)
{
    bool left_range = false;
    // The objective's own sequence of operations, in Number.
    const auto f = [&left_range](double x, double y, double z) {
        const Number v = minimiser::objective_in<Number>(Number(x), Number(y), Number(z));
        left_range = left_range || out_of_range(v);
        return v;
    };
    std::vector<std::int64_t> moves;
    const auto r = minimiser::coordinate_search_in<Number>(f, start, move_recorder{&moves}, step_limit);
    replayed out{run_of(r, std::move(moves)), ""};
    if (left_range) {
        out.inexact_because = "a value of the objective leaves the format's normal range";
    }
    return out;
}

} // namespace

const char* format_name(format f)
{
    switch (f) {
    case format::binary64:
        return "binary64";
    case format::x87:
        return "x87";
    case format::double_double:
        return "double-double";
    case format::binary128:
        return "binary128";
    }
    return "?";
}

std::optional<format> platform_format()
{
    switch (LDBL_MANT_DIG) {
    case 53:
        return format::binary64;
    case 64:
        return format::x87;
    case 106:
        return format::double_double;
    case 113:
        return format::binary128;
    default:
        return std::nullopt;
    }
}

replayed replay(format f, search_point start, std::uint64_t step_limit)
{
    switch (f) {
    case format::binary64:
        return replay_in<binary64>(start, step_limit);
    case format::x87:
        return replay_in<x87>(start, step_limit);
    case format::double_double:
        return replay_in<ibm_double_double>(start, step_limit);
    case format::binary128:
        break;
    }
    return replay_in<binary128>(start, step_limit);
}

bool same_moves(const run& a, const run& b)
{
    return a.moves == b.moves;
}

bool same_bits(const search_point& a, const search_point& b)
{
    const auto same = [](double u, double v) { return std::signbit(u) == std::signbit(v) && !(u < v) && !(u > v); };
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

bool same_run(const run& a, const run& b)
{
    return a.evaluations == b.evaluations && a.steps == b.steps && a.status == b.status && same_moves(a, b) &&
           same_bits(a.point, b.point);
}

} // namespace tools::replay
