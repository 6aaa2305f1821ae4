#include "replay.hpp"

#include "exact.hpp"
#include "memo.hpp"
#include "short_binary.hpp"
#include <find_minimum/objective.hpp>
#include <find_minimum/replay.hpp>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

namespace tools::replay {

namespace {

using exact::binary;
using minimiser::search_point;

// ---- IEEE formats, emulated exactly

// A value of an IEEE binary format of `Precision` bits whose normal numbers
// have exponents from Emin to Emax, with its subnormals, infinities and NaN,
// every result rounded to nearest with ties to even: each operation is the
// exact result rounded once, as the format's hardware or software does.
template <int Precision, int Emin, int Emax>
struct ieee {
    enum class kind : unsigned char { finite, infinite, nan };

    binary v; // the finite value; the sign of an infinity
    kind k = kind::finite;

    ieee() = default;
    explicit ieee(double d)
    {
        if (std::isnan(d)) {
            k = kind::nan;
        } else if (std::isinf(d)) {
            k = kind::infinite;
            v.negative = d < 0;
        } else {
            v = binary::from_double(d);
        }
    }

    static ieee nan()
    {
        ieee r;
        r.k = kind::nan;
        return r;
    }
    static ieee infinity(bool negative)
    {
        ieee r;
        r.k = kind::infinite;
        r.v.negative = negative;
        return r;
    }
    static ieee rounded(const binary& exact_value)
    {
        ieee r;
        r.v = exact::round_to_format(exact_value, Precision, Emin);
        if (!r.v.is_zero() && r.v.top() - 1 > Emax) {
            return infinity(exact_value.negative);
        }
        return r;
    }

    bool finite() const { return k == kind::finite; }
    bool is_zero() const { return finite() && v.is_zero(); }

    friend ieee operator+(const ieee& a, const ieee& b)
    {
        if (a.k == kind::nan || b.k == kind::nan) {
            return nan();
        }
        if (a.k == kind::infinite || b.k == kind::infinite) {
            if (a.k == kind::infinite && b.k == kind::infinite && a.v.negative != b.v.negative) {
                return nan();
            }
            return a.k == kind::infinite ? a : b;
        }
        return rounded(a.v + b.v);
    }
    friend ieee operator-(const ieee& a, ieee b)
    {
        b.v.negative = !b.v.negative && !(b.finite() && b.v.is_zero());
        return a + b;
    }
    friend ieee operator*(const ieee& a, const ieee& b)
    {
        if (a.k == kind::nan || b.k == kind::nan) {
            return nan();
        }
        if (a.k == kind::infinite || b.k == kind::infinite) {
            if (a.is_zero() || b.is_zero()) {
                return nan();
            }
            return infinity(a.v.negative != b.v.negative);
        }
        return rounded(a.v * b.v);
    }
    // As IEEE orders them: a NaN is unordered, so neither comparison holds.
    friend int order(const ieee& a, const ieee& b)
    {
        const auto rank = [](const ieee& x) { return x.finite() ? 0 : (x.v.negative ? -1 : 1); };
        if (rank(a) != rank(b)) {
            return rank(a) < rank(b) ? -1 : 1;
        }
        return rank(a) != 0 ? 0 : compare(a.v, b.v);
    }
    friend bool operator>(const ieee& a, const ieee& b)
    {
        return a.k != kind::nan && b.k != kind::nan && order(a, b) > 0;
    }
    friend bool operator>=(const ieee& a, const ieee& b)
    {
        return a.k != kind::nan && b.k != kind::nan && order(a, b) >= 0;
    }
};

using emulated_binary64 = ieee<DBL_MANT_DIG, DBL_MIN_EXP - 1, DBL_MAX_EXP - 1>;
using emulated_x87 = ieee<64, -16382, 16383>;
using emulated_binary128 = ieee<113, -16382, 16383>;

// The same formats, where their precision is at most 64 bits, in the short
// arithmetic: exact as the general one is while every value stays a normal
// number of the format. Where one would not (a result that overflows, or
// lies within a binade of the subnormals, or a coordinate that rounds to a
// subnormal or infinite double), the value says so, and the replay is made
// again in the general arithmetic, which has those cases.
// One flag for all replays: the tools make one replay at a time, on one
// thread (thread_local would need thread-local storage, which bare-metal
// newlib lacks).
bool short_range_left = false;

template <int Precision, int Emin, int Emax>
struct short_ieee {
    static_assert(Precision <= 64, "the short arithmetic holds 64 bits");
    exact::short_binary v;

    short_ieee() = default;
    explicit short_ieee(double d)
    {
        if (!std::isfinite(d)) {
            short_range_left = true;
            return;
        }
        v = exact::short_binary::from_double(d);
    }

    static short_ieee checked(const exact::short_binary& value)
    {
        short_ieee r;
        r.v = value;
        if (!value.is_zero() && (value.top() - 1 > Emax || value.top() - 1 <= Emin)) {
            short_range_left = true;
        }
        return r;
    }

    bool finite() const { return true; }
    bool is_zero() const { return v.is_zero(); }

    friend short_ieee operator+(const short_ieee& a, const short_ieee& b)
    {
        return checked(exact::short_binary::sum(a.v, b.v, Precision));
    }
    friend short_ieee operator-(const short_ieee& a, short_ieee b)
    {
        b.v.negative = !b.v.negative && !b.v.is_zero();
        return a + b;
    }
    friend short_ieee operator*(const short_ieee& a, const short_ieee& b)
    {
        return checked(exact::short_binary::product(a.v, b.v, Precision));
    }
    friend bool operator>(const short_ieee& a, const short_ieee& b) { return a.v > b.v; }
    friend bool operator>=(const short_ieee& a, const short_ieee& b) { return a.v >= b.v; }
};

template <int Precision, int Emin, int Emax>
double to_double(const short_ieee<Precision, Emin, Emax>& a)
{
    if (a.v.is_zero()) {
        return 0.0;
    }
    const exact::short_binary d =
        exact::short_binary::rounded(a.v.negative, {0, a.v.significand}, a.v.exponent, false, DBL_MANT_DIG);
    if (d.top() - 1 > DBL_MAX_EXP - 1 || d.top() - 1 < DBL_MIN_EXP - 1) {
        short_range_left = true;
        return 0.0;
    }
    // 53 bits, a normal double: exact.
    const double magnitude = std::ldexp(static_cast<double>(d.significand >> 11U), d.exponent + 11);
    return d.negative ? -magnitude : magnitude;
}

using short_binary64 = short_ieee<DBL_MANT_DIG, DBL_MIN_EXP - 1, DBL_MAX_EXP - 1>;
using short_x87 = short_ieee<64, -16382, 16383>;

// A value of a wider format rounded to double, as x87 and binary128 code
// does when it stores a coordinate: the second rounding, after the first to
// the format.
template <int Precision, int Emin, int Emax>
double to_double(const ieee<Precision, Emin, Emax>& a)
{
    if (!a.finite()) {
        return a.k == ieee<Precision, Emin, Emax>::kind::nan ? std::numeric_limits<double>::quiet_NaN()
                                                             : (a.v.negative ? -HUGE_VAL : HUGE_VAL);
    }
    return exact::to_double(emulated_binary64::rounded(a.v).v);
}

// binary64's fused multiply-subtract, a * c - t rounded once: exact
// arithmetic, then one rounding.
double exact_fms(double a, double c, double t)
{
    const binary product = binary::from_double(a) * binary::from_double(c);
    return to_double(emulated_binary64::rounded(product - binary::from_double(t)));
}

// ---- The same formats in the machine's own arithmetic, where it is theirs

// The machine's doubles, where they are IEEE binary64 evaluated without
// excess precision: each operation then rounds exactly as binary64 does,
// subnormals included, and costs one instruction instead of the emulation's
// hundreds. Where they are not (x87, m68k), binary64 is emulated.
inline constexpr bool native_binary64_is_binary64 = FLT_EVAL_METHOD == 0 && FLT_RADIX == 2 && DBL_MANT_DIG == 53 &&
                                                    DBL_MIN_EXP == -1021 && DBL_MAX_EXP == 1024 &&
                                                    std::numeric_limits<double>::is_iec559;

template <class Float>
struct native {
    Float v = 0;

    native() = default;
    explicit native(double d) : v(static_cast<Float>(d)) {}

    // v - v is 0 for a finite v and NaN otherwise, and NaN is not >= itself.
    bool finite() const
    {
        const Float d = v - v;
        return d >= d;
    }
    bool is_zero() const { return !(v < 0) && !(v > 0); }

    friend native operator+(native a, native b) { return from(a.v + b.v); }
    friend native operator-(native a, native b) { return from(a.v - b.v); }
    friend native operator*(native a, native b) { return from(a.v * b.v); }
    friend bool operator>(native a, native b) { return a.v > b.v; }
    friend bool operator>=(native a, native b) { return a.v >= b.v; }

    static native from(Float f)
    {
        native r;
        r.v = f;
        return r;
    }
};

template <class Float>
double to_double(const native<Float>& a)
{
    return static_cast<double>(a.v);
}

using native_binary64 = native<double>;

// binary64 from the machine's long double, where doubles are evaluated in
// x87's or m68k's extended precision (FLT_EVAL_METHOD 2): an operation
// rounded once to 64 bits, then to 53 as a double is stored, is the one
// binary64 rounding wherever the first rounding did not land on a midpoint
// of binary64's, which it must land on for the second to err, and the
// result is in binary64's normal range; with the unit's precision set to
// 53 bits, as on some systems, there is one rounding alone. Elsewhere (a
// midpoint, a subnormal or an overflow, an infinity or NaN) the operation
// is emulated. Double-double replays, some twenty binary64 operations an
// addition, were most of the tools' time there: the margin tool took
// 0.33 s from one start on i686, against 0.02 s on x86-64.
inline constexpr bool extended_binary64_is_binary64 = FLT_EVAL_METHOD == 2 && FLT_RADIX == 2 && DBL_MANT_DIG == 53 &&
                                                      DBL_MIN_EXP == -1021 && DBL_MAX_EXP == 1024 &&
                                                      LDBL_MANT_DIG == 64 && std::numeric_limits<double>::is_iec559;

#if FLT_EVAL_METHOD == 2 && LDBL_MANT_DIG == 64
#define FIND_MINIMUM_EXTENDED_BINARY64 1
struct extended_binary64 {
    double v = 0;

    extended_binary64() = default;
    explicit extended_binary64(double d) : v(d) {}

    bool finite() const
    {
        const double d = v - v;
        return d >= d;
    }
    bool is_zero() const { return !(v < 0) && !(v > 0); }

    friend extended_binary64 operator+(extended_binary64 a, extended_binary64 b)
    {
        return rounded(static_cast<long double>(a.v) + static_cast<long double>(b.v),
                       [&] { return emulated_binary64(a.v) + emulated_binary64(b.v); });
    }
    friend extended_binary64 operator-(extended_binary64 a, extended_binary64 b)
    {
        return rounded(static_cast<long double>(a.v) - static_cast<long double>(b.v),
                       [&] { return emulated_binary64(a.v) - emulated_binary64(b.v); });
    }
    friend extended_binary64 operator*(extended_binary64 a, extended_binary64 b)
    {
        return rounded(static_cast<long double>(a.v) * static_cast<long double>(b.v),
                       [&] { return emulated_binary64(a.v) * emulated_binary64(b.v); });
    }
    friend bool operator>(extended_binary64 a, extended_binary64 b) { return a.v > b.v; }
    friend bool operator>=(extended_binary64 a, extended_binary64 b) { return a.v >= b.v; }
    friend double to_double(extended_binary64 a) { return a.v; }

    // `once`, the exact result rounded to 64 bits, as binary64 rounds the
    // exact result, or `emulated` where it may not be.
    template <class Emulated>
    static extended_binary64 rounded(long double once, const Emulated& emulated)
    {
        // Exact zeros only: a product of doubles is far inside the
        // extended range, and a sum is zero only where it is exactly.
        if (!(once < 0) && !(once > 0) && once >= once) {
            return extended_binary64(static_cast<double>(once));
        }
        const long double magnitude = once < 0 ? -once : once;
        if (magnitude > static_cast<long double>(DBL_MIN) && magnitude < static_cast<long double>(DBL_MAX)) {
            // Stored, so that each double is a binary64 one, not the
            // register's. What is left over is exact, and halfway between
            // two doubles it is half their gap: the other double is then
            // nearest + 2 * rest, which is exact too.
            const volatile double nearest_stored = static_cast<double>(once);
            const auto nearest = static_cast<long double>(nearest_stored);
            const long double rest = once - nearest;
            const long double other = nearest + 2 * rest;
            const volatile double other_stored = static_cast<double>(other);
            const auto other_double = static_cast<long double>(other_stored);
            const bool halfway = (rest < 0 || rest > 0) && !(other_double < other) && !(other_double > other);
            if (!halfway) {
                return extended_binary64(nearest_stored);
            }
        }
        return extended_binary64(to_double(emulated()));
    }
};
#else
#define FIND_MINIMUM_EXTENDED_BINARY64 0
#endif

// binary128 where the compiler has it as __float128 on x86, in libgcc's
// software arithmetic, which rounds to nearest as IEEE defines (and
// compiler-rt's for clang): the tests compare it with the emulation. Not
// for clang on Windows, whose calls pass __float128 otherwise than
// MinGW-w64's libgcc takes it: the replay crashed there (a null read).
// Nor for clang on i686, which calls libgcc's __float128 routines with
// another calling convention than g++'s: its native replays parted from
// the emulation, and three tools tests failed there.
#if defined(__SIZEOF_FLOAT128__) && (defined(__x86_64__) || defined(__i386__)) &&                                      \
    !(defined(__clang__) && (defined(_WIN32) || defined(__i386__)))
#define FIND_MINIMUM_NATIVE_BINARY128 1
using native_binary128 = native<__float128>;
#else
#define FIND_MINIMUM_NATIVE_BINARY128 0
#endif

// binary64 as the replays compute it: the machine's doubles where they are
// binary64, its long double where that rounds to them, the emulation where
// neither does.
#if FIND_MINIMUM_EXTENDED_BINARY64
using binary64 = std::conditional_t<extended_binary64_is_binary64, extended_binary64, emulated_binary64>;
#else
using binary64 = std::conditional_t<native_binary64_is_binary64, native_binary64, emulated_binary64>;
#endif

// a * c - t rounded once, for t = a * c rounded: the product's rounding
// error, which is itself a double where nothing underflows. In the
// machine's doubles by Dekker's exact product (each factor split into
// halves of 26 bits, whose products are exact), which holds unless a factor
// is so large that splitting it overflows or the product so small that its
// error underflows; there, exactly.
template <class Binary64>
double fms(double a, double c, double t)
{
    if constexpr (std::is_same_v<Binary64, native_binary64>) {
        const double m = std::fabs(t);
        const bool exact_split =
            std::fabs(a) <= 0x1p995 && std::fabs(c) <= 0x1p995 && m <= 0x1p995 && !(m < 0x1p-969 && m > 0.0);
        if (exact_split) {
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
            split(a, ah, al);
            split(c, ch, cl);
            return (((ah * ch - t) + ah * cl) + al * ch) + al * cl;
        }
    }
    return exact_fms(a, c, t);
}

// ---- IBM double-double, as libgcc computes it

// Whether a binary64 value is infinite or NaN, as libgcc's nonfinite()
// asks: not below infinity in magnitude.
template <class Binary64>
bool nonfinite(const Binary64& v)
{
    return !v.finite();
}

// a * d + w rounded once, as libgcc's __gcc_qmul computes its cross terms
// on every Debian PowerPC port (GCC contracts a*d + b*c there into one
// fmadd, w = b*c). Where a or d is zero, a*d is an exact zero and the sum
// is v + w's; elsewhere exactly.
template <class Binary64>
Binary64 cross_terms(const Binary64& a, const Binary64& d, const Binary64& w)
{
    if (a.is_zero() || d.is_zero()) {
        return (a * d) + w;
    }
    if (!a.finite() || !d.finite() || !w.finite()) {
        return (a * d) + w; // an infinity or NaN, as the fused sum would be
    }
    const binary exact_sum =
        binary::from_double(to_double(a)) * binary::from_double(to_double(d)) + binary::from_double(to_double(w));
    return Binary64(to_double(emulated_binary64::rounded(exact_sum)));
}

// A pair of binary64 values, each operation libgcc's sequence of binary64
// operations, its branches for infinities and NaN included:
// ldouble_qadd_internal (behind __gcc_qadd and __gcc_qsub) and __gcc_qmul,
// whose fused multiply-subtract gives the low part of a*c exactly. A value
// libgcc returns as a double (a zero low sum, an infinite or NaN result)
// has the low double +0, as the conversion gives it.
template <class binary64>
struct double_double {
    binary64 hi;
    binary64 lo;

    double_double() = default;
    explicit double_double(double d) : hi(d), lo(0.0) {}
    double_double(binary64 h, binary64 l) : hi(std::move(h)), lo(std::move(l)) {}

    static double_double of(const binary64& d) { return {d, binary64(0.0)}; }

    // __gcc_qadd(a, aa, c, cc): x's parts first, as the caller passed them.
    static double_double add(const double_double& x, const double_double& y)
    {
        const binary64& a = x.hi;
        const binary64& aa = x.lo;
        const binary64& c = y.hi;
        const binary64& cc = y.lo;
        binary64 z = a + c;
        if (nonfinite(z)) {
            if (!z.finite() && !(z >= z)) {
                return of(z); // NaN
            }
            z = ((cc + aa) + c) + a;
            if (nonfinite(z)) {
                return of(z);
            }
            const binary64 zz = aa + cc;
            const binary64 abs_a = a >= binary64(0.0) ? a : binary64(0.0) - a;
            const binary64 abs_c = c >= binary64(0.0) ? c : binary64(0.0) - c;
            const binary64 xl = abs_a > abs_c ? ((a - z) + c) + zz : ((c - z) + a) + zz;
            return {z, xl};
        }
        const binary64 q = a - z;
        const binary64 zz = (((q + c) + (a - (q + z))) + aa) + cc;
        if (zz.is_zero()) {
            return of(z);
        }
        const binary64 xh = z + zz;
        if (nonfinite(xh)) {
            return of(xh);
        }
        return {xh, (z - xh) + zz};
    }

    // __gcc_qsub(a, aa, c, cc) is ldouble_qadd_internal(a, aa, -c, -cc).
    static double_double subtract(const double_double& x, const double_double& y) { return add(x, negated(y)); }

    static double_double negated(const double_double& y)
    {
        const auto minus = [](const binary64& v) { return binary64(-to_double(v)); };
        return {minus(y.hi), minus(y.lo)};
    }

    // __gcc_qmul(a, b, c, d).
    static double_double multiply(const double_double& x, const double_double& y)
    {
        const binary64& a = x.hi;
        const binary64& b = x.lo;
        const binary64& c = y.hi;
        const binary64& d = y.lo;
        const binary64 t = a * c;
        if (t.is_zero() || nonfinite(t)) {
            return of(t);
        }
        const binary64 tau = binary64(fms<binary64>(to_double(a), to_double(c), to_double(t)));
        const binary64 w = b * c;
        const binary64 sum = cross_terms(a, d, w) + tau;
        const binary64 u = t + sum;
        if (nonfinite(u)) {
            return of(u);
        }
        return {u, (t - u) + sum};
    }

    // The search's own arithmetic on coordinates (the step, each probe and
    // walk point): the left operand first. Every order gives the same there:
    // a double and the step, whose low parts' sum is exact.
    friend double_double operator+(const double_double& x, const double_double& y) { return add(x, y); }
    friend double_double operator-(const double_double& x, const double_double& y) { return subtract(x, y); }
    friend double_double operator*(const double_double& x, const double_double& y) { return multiply(x, y); }

    // As the hardware compares them: the high doubles, and where they are
    // equal the low ones.
    friend bool operator>(const double_double& a, const double_double& b)
    {
        return a.hi > b.hi || (a.hi >= b.hi && b.hi >= a.hi && a.lo > b.lo);
    }
    friend bool operator>=(const double_double& a, const double_double& b)
    {
        return a.hi > b.hi || (a.hi >= b.hi && b.hi >= a.hi && a.lo >= b.lo);
    }
};

// The pair's sum rounded to double: the high double, for a pair libgcc made.
template <class Binary64>
double to_double(const double_double<Binary64>& a)
{
    return to_double(a.hi + a.lo);
}

// The objective in double-double with its three additions' operands in
// `order` (see operand_order_name): which operand each addition passes
// first is the compiler's choice, and libgcc's sequence is not symmetric
// in them. The products come out the same either way round.
template <class Binary64>
struct objective_terms {
    using number = double_double<Binary64>;
    number xx, yy, zz2, xy;

    // x^2, y^2, (2z)z and xy, in libgcc's products.
    objective_terms(double x, double y, double z)
    {
        const number nx(x);
        const number ny(y);
        const number nz(z);
        xx = number::multiply(nx, nx);
        yy = number::multiply(ny, ny);
        zz2 = number::multiply(number::multiply(number(2.0), nz), nz);
        xy = number::multiply(nx, ny);
    }
};

template <class Binary64>
double_double<Binary64> objective_in_order(double x, double y, double z, int order)
{
    using number = double_double<Binary64>;
    const objective_terms<Binary64> t(x, y, z);
    number sum = (order & 1) != 0 ? number::add(t.yy, t.xx) : number::add(t.xx, t.yy);
    sum = (order & 2) != 0 ? number::add(t.zz2, sum) : number::add(sum, t.zz2);
    return (order & 4) != 0 ? number::add(number::negated(t.xy), sum) : number::subtract(sum, t.xy);
}

// ---- The replays

template <class Number, class F>
replayed replay_with(const F& f, search_point start, std::uint64_t step_limit)
{
    replayed out;
    const auto r = minimiser::coordinate_search_in<Number>(f, start, move_recorder{&out.result}, step_limit);
    finish(out.result, r);
    if (r.status == minimiser::search_status::step_limit) {
        out.why = uncertainty::cut_off;
    }
    return out;
}

// The objective's own sequence of operations, in Number.
template <class Number>
replayed replay_in(search_point start, std::uint64_t step_limit)
{
    const auto f = kept_by_point(
        [](double x, double y, double z) { return minimiser::objective_in<Number>(Number(x), Number(y), Number(z)); });
    return replay_with<Number>(f, start, step_limit);
}

template <class Binary64>
bool same_pair(const double_double<Binary64>& a, const double_double<Binary64>& b)
{
    return same_bits({to_double(a.hi), to_double(a.lo), 0.0}, {to_double(b.hi), to_double(b.lo), 0.0});
}

// The objective in every operand order at once, each addition made in
// both orders only from operands that are the same in every order so far:
// five products and eighteen additions for the eight values (ten where
// x^2 + y^2 comes out the same in both orders), against forty products
// and twenty-four additions made one order at a time; and whether they
// are all the same.
template <class Binary64>
bool every_order_value(double x, double y, double z, std::array<double_double<Binary64>, operand_orders>& out)
{
    using number = double_double<Binary64>;
    const objective_terms<Binary64> t(x, y, z);
    const number& xx = t.xx;
    const number& yy = t.yy;
    const number& zz2 = t.zz2;
    const number& xy = t.xy;
    const number minus_xy = number::negated(xy);
    bool same = true;
    const number sums[2] = {number::add(xx, yy), number::add(yy, xx)};
    same = same && same_pair(sums[0], sums[1]);
    for (int order = 0; order < operand_orders; ++order) {
        const number& sum = sums[order & 1];
        if ((order & 1) != 0 && same) {
            out[static_cast<std::size_t>(order)] = out[static_cast<std::size_t>(order - 1)];
            continue;
        }
        const number total = (order & 2) != 0 ? number::add(zz2, sum) : number::add(sum, zz2);
        out[static_cast<std::size_t>(order)] =
            (order & 4) != 0 ? number::add(minus_xy, total) : number::subtract(total, xy);
    }
    for (int order = 1; order < operand_orders && same; ++order) {
        same = same_pair(out[0], out[static_cast<std::size_t>(order)]);
    }
    return same;
}

// Order 0's value at a point and, where the orders do not all agree there,
// every order's; a comparison then asks whether every order decides it as
// order 0 does, and notes where one does not.
template <class Binary64>
struct ordered_value {
    using number = double_double<Binary64>;
    std::array<number, operand_orders> every;
    bool differ = false; // whether the orders' values here differ
    bool* parted = nullptr;

    template <class Compare>
    static bool decide(const ordered_value& a, const ordered_value& b, Compare compare)
    {
        const bool decision = compare(a.every[0], b.every[0]);
        if ((a.differ || b.differ) && !*a.parted) {
            for (std::size_t order = 1; order < operand_orders; ++order) {
                if (compare(a.every[order], b.every[order]) != decision) {
                    *a.parted = true;
                    break;
                }
            }
        }
        return decision;
    }
    friend bool operator>(const ordered_value& a, const ordered_value& b)
    {
        return decide(a, b, [](const number& u, const number& v) { return u > v; });
    }
    friend bool operator>=(const ordered_value& a, const ordered_value& b)
    {
        return decide(a, b, [](const number& u, const number& v) { return u >= v; });
    }
};

// Double-double in every operand order; the runs they make, each with the
// orders that make it. Where there is more than one, the line is not the
// format's but each order's. Order 0's run is made first, every comparison
// asking whether each order would decide it the same way: where they all
// would, every order makes that run, and the other seven need not be made.
template <class Binary64>
replayed replay_double_double(search_point start, std::uint64_t step_limit)
{
    using number = double_double<Binary64>;
    bool parted = false;
    const auto first = kept_by_point([&parted](double x, double y, double z) {
        ordered_value<Binary64> v;
        v.differ = !every_order_value<Binary64>(x, y, z, v.every);
        v.parted = &parted;
        return v;
    });
    replayed out;
    {
        const auto r = minimiser::coordinate_search_in<number>(first, start, move_recorder{&out.result}, step_limit);
        finish(out.result, r);
        if (r.status == minimiser::search_status::step_limit) {
            out.why = uncertainty::cut_off;
        }
    }
    if (!parted) {
        out.by_order.push_back({out.result, every_order});
        return out;
    }
    out.by_order.push_back({out.result, 1});
    for (int order = 1; order < operand_orders; ++order) {
        const auto f = kept_by_point(
            [order](double x, double y, double z) { return objective_in_order<Binary64>(x, y, z, order); });
        const replayed r = replay_with<number>(f, start, step_limit);
        const auto bit = static_cast<unsigned char>(1U << static_cast<unsigned>(order));
        bool found = false;
        for (order_run& o : out.by_order) {
            if (same_run(o.result, r.result)) {
                o.orders = static_cast<unsigned char>(o.orders | bit);
                found = true;
            }
        }
        if (!found) {
            out.by_order.push_back({r.result, bit});
        }
    }
    if (out.by_order.size() > 1 && out.why == uncertainty::none) {
        out.why = uncertainty::operand_order;
    }
    return out;
}

// The replay in the short arithmetic, or in the general one where a value
// leaves the short one's reach.
template <class Short, class Exact>
replayed replay_short(search_point start, std::uint64_t step_limit)
{
    short_range_left = false;
    replayed r = replay_in<Short>(start, step_limit);
    if (short_range_left) {
        short_range_left = false;
        r = replay_in<Exact>(start, step_limit);
    }
    return r;
}

// A format's run, replayed in the machine's own arithmetic where that is
// the format's and the format is not this platform's own (whose replay
// checks the emulation against the real run), and emulated otherwise.
replayed replay_binary64(search_point start, std::uint64_t step_limit)
{
    if (platform_format() == format::binary64 || !native_binary64_is_binary64) {
        return replay_short<short_binary64, emulated_binary64>(start, step_limit);
    }
    return replay_in<native_binary64>(start, step_limit);
}

replayed replay_binary128(search_point start, std::uint64_t step_limit)
{
#if FIND_MINIMUM_NATIVE_BINARY128
    if (platform_format() != format::binary128) {
        return replay_in<native_binary128>(start, step_limit);
    }
#endif
    return replay_in<emulated_binary128>(start, step_limit);
}

} // namespace

std::pair<double, double> double_double_objective(double x, double y, double z, int order)
{
    const auto v = objective_in_order<binary64>(x, y, z, order);
    return {to_double(v.hi), to_double(v.lo)};
}

namespace {

using dd = double_double<binary64>;

dd from_pair(const double_pair& v)
{
    return {binary64(v.first), binary64(v.second)};
}

double_pair to_pair(const dd& v)
{
    return {to_double(v.hi), to_double(v.lo)};
}

} // namespace

double_pair double_double_sum(double_pair a, double_pair b)
{
    return to_pair(dd::add(from_pair(a), from_pair(b)));
}

double_pair double_double_difference(double_pair a, double_pair b)
{
    return to_pair(dd::subtract(from_pair(a), from_pair(b)));
}

double_pair double_double_product(double_pair a, double_pair b)
{
    return to_pair(dd::multiply(from_pair(a), from_pair(b)));
}

std::string operand_order_name(int order)
{
    std::string name = (order & 1) != 0 ? "y^2 + x^2" : "x^2 + y^2";
    name += (order & 2) != 0 ? ", 2z^2 + sum" : ", sum + 2z^2";
    name += (order & 4) != 0 ? ", -xy + sum" : ", sum - xy";
    return name;
}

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
        return replay_binary64(start, step_limit);
    case format::x87:
        return replay_short<short_x87, emulated_x87>(start, step_limit);
    case format::double_double:
        return replay_double_double<binary64>(start, step_limit);
    case format::binary128:
        break;
    }
    return replay_binary128(start, step_limit);
}

replayed replay_emulated(format f, search_point start, std::uint64_t step_limit)
{
    switch (f) {
    case format::binary64:
        return replay_in<emulated_binary64>(start, step_limit);
    case format::x87:
        return replay_in<emulated_x87>(start, step_limit);
    case format::double_double:
        return replay_double_double<emulated_binary64>(start, step_limit);
    case format::binary128:
        break;
    }
    return replay_in<emulated_binary128>(start, step_limit);
}

std::string replayed::because(std::uint64_t step_limit) const
{
    switch (why) {
    case uncertainty::none:
        return "";
    case uncertainty::cut_off:
        return "the replay was cut off at the step limit, " + std::to_string(step_limit) + " steps";
    case uncertainty::operand_order:
        return "the orders in which a compiler may pass the objective's additions' operands make different runs";
    }
    return "";
}

const char* arithmetic_of(format f)
{
    switch (f) {
    case format::binary64:
        return native_binary64_is_binary64 && platform_format() != format::binary64
                   ? "the machine's doubles"
                   : "exact arithmetic in 64-bit integers";
    case format::x87:
        return "exact arithmetic in 64-bit integers";
    case format::double_double:
        if (native_binary64_is_binary64) {
            return "libgcc's sequences in the machine's doubles";
        }
        return extended_binary64_is_binary64 ? "libgcc's sequences in binary64 from the machine's long double"
                                             : "libgcc's sequences in emulated binary64";
    case format::binary128:
        return FIND_MINIMUM_NATIVE_BINARY128 && platform_format() != format::binary128 ? "__float128"
                                                                                       : "exact emulation";
    }
    return "?";
}

bool same_moves(const run& a, const run& b)
{
    return a.digest == b.digest && a.moves == b.moves;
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
