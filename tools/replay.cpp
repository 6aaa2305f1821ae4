#include "replay.hpp"

#include "exact.hpp"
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
thread_local bool short_range_left = false;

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
    const exact::short_binary d = exact::short_binary::rounded(a.v.negative, {0, a.v.significand}, a.v.exponent,
                                                               false, DBL_MANT_DIG);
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

// binary128 where the compiler has it as __float128 on x86, in libgcc's
// software arithmetic, which rounds to nearest as IEEE defines (and
// compiler-rt's for clang): the tests compare it with the emulation. Not
// for clang on Windows, whose calls pass __float128 otherwise than
// MinGW-w64's libgcc takes it: the replay crashed there (a null read).
#if defined(__SIZEOF_FLOAT128__) && (defined(__x86_64__) || defined(__i386__)) &&                                      \
    !(defined(__clang__) && defined(_WIN32))
#define FIND_MINIMUM_NATIVE_BINARY128 1
using native_binary128 = native<__float128>;
#else
#define FIND_MINIMUM_NATIVE_BINARY128 0
#endif

// binary64 as the replays compute it: the machine's doubles where they are
// binary64, the emulation where they are not.
using binary64 = std::conditional_t<native_binary64_is_binary64, native_binary64, emulated_binary64>;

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

// A pair of binary64 values, each operation a fixed sequence of binary64
// operations: libgcc's __gcc_qadd and __gcc_qmul, the latter with a fused
// multiply-subtract. Which operand of an addition is passed first is each
// compiler's choice at each addition (g++ 12 passes xx first in xx + yy but
// 2z^2 first in sum + 2z^2), and the sequence is not symmetric in them:
// this replay passes the left one first everywhere, and says its line only
// where no choice of orders could change a decision (see order_check). A
// value that overflows double's range takes libgcc's branches for
// infinities, which are not replayed: the replay marks it instead.
template <class binary64>
struct double_double {
    binary64 hi;
    binary64 lo;
    bool overflowed = false;

    double_double() = default;
    explicit double_double(double d) : hi(d), lo(0.0) {}
    double_double(binary64 h, binary64 l, bool o) : hi(h), lo(l), overflowed(o || !h.finite() || !l.finite()) {}

    // __gcc_qadd(a, aa, c, cc), in its order of operations.
    friend double_double operator+(const double_double& x, const double_double& y)
    {
        const binary64& a = x.hi;
        const binary64& aa = x.lo;
        const binary64& c = y.hi;
        const binary64& cc = y.lo;
        const bool o = x.overflowed || y.overflowed;
        const binary64 z = a + c;
        const binary64 q = a - z;
        const binary64 zz = (((q + c) + (a - (q + z))) + aa) + cc;
        if (zz.is_zero()) {
            return {z, binary64(0.0), o};
        }
        const binary64 xh = z + zz;
        const binary64 xl = (z - xh) + zz;
        return {xh, xl, o};
    }

    // __gcc_qsub(a, aa, c, cc) is __gcc_qadd(a, aa, -c, -cc).
    friend double_double operator-(const double_double& x, const double_double& y)
    {
        const binary64 zero(0.0);
        return x + double_double{zero - y.hi, zero - y.lo, y.overflowed};
    }

    // __gcc_qmul(a, b, c, d) in its C source's order of operations: the
    // cross terms a*d and b*c as two products and a sum. libgcc as built
    // for ppc64le fuses that sum into a multiply-add, which rounds some
    // products with nonzero low parts differently in the last bit; every
    // product this search forms (x*x, y*y, (2z)*z, x*y of doubles widened)
    // has both low parts zero, where the cross terms are zero either way.
    friend double_double operator*(const double_double& x, const double_double& y)
    {
        const binary64& a = x.hi;
        const binary64& b = x.lo;
        const binary64& c = y.hi;
        const binary64& d = y.lo;
        const bool o = x.overflowed || y.overflowed;
        const binary64 t = a * c;
        if (t.is_zero() || !t.finite()) {
            return {t, binary64(0.0), o};
        }
        binary64 tau(fms<binary64>(to_double(a), to_double(c), to_double(t)));
        const binary64 v = a * d;
        const binary64 w = b * c;
        tau = tau + (v + w);
        const binary64 u = t + tau;
        const binary64 xl = (t - u) + tau;
        return {u, xl, o};
    }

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

// Whether a comparison of the replay's double-double values comes out the
// same whatever order each of the objective's additions takes its operands
// in. Every order gives a value within gamma_4(2^-104) S < 2^-102 (1 +
// 2^-90) S of the exact one, S = x^2 + y^2 + 2z^2 + |xy| at the point (see
// the margin tool's bound for double-double), so two orders' values differ
// by less than twice that: a decision whose gap exceeds the sum of those
// at its two points is every order's. So is a tie where the objective's
// four products (x^2, y^2, 2z^2, xy) have the same values at both points,
// as between the probes along z: every order then adds the same operands,
// and the values stay equal. (A product comes out the same in either
// order, as do the coordinates' own additions, a double and the step: their
// low parts are exact sums.)
class order_check {
public:
    template <class Binary64>
    void operator()(const minimiser::comparison_event<double_double<Binary64>>& e)
    {
        if (unsafe_) {
            return;
        }
        const binary gap = (exact_value(e.first) - exact_value(e.second)).magnitude();
        if (gap.is_zero()) {
            unsafe_ = !same_products<Binary64>(e.first_at, e.second_at);
            return;
        }
        // In exact arithmetic, the same on every machine, with the bound's
        // factor 2^-101 taken onto the gap: gap 2^101 > (S1 + S2)(1 +
        // 2^-40), the last factor a margin for the sums' reduction of far
        // operands.
        binary scaled = gap;
        scaled.exponent += 101;
        const binary sum = scale(e.first_at) + scale(e.second_at);
        binary margin = sum;
        margin.exponent -= 40;
        if (!(scaled > sum + margin)) {
            unsafe_ = true;
        }
    }

    bool safe() const { return !unsafe_; }

private:
    template <class Binary64>
    static binary exact_value(const double_double<Binary64>& v)
    {
        return binary::from_double(to_double(v.hi)) + binary::from_double(to_double(v.lo));
    }

    static binary scale(const search_point& p)
    {
        const binary x = binary::from_double(p.x);
        const binary y = binary::from_double(p.y);
        const binary z = binary::from_double(p.z);
        return x * x + y * y + binary::from_double(2.0) * z * z + (x * y).magnitude();
    }

    template <class Binary64>
    static bool same_products(const search_point& a, const search_point& b)
    {
        using number = double_double<Binary64>;
        const auto products = [](const search_point& p) {
            const number x(p.x);
            const number y(p.y);
            const number z(p.z);
            return std::array<number, 4>{x * x, y * y, (number(2.0) * z) * z, x * y};
        };
        const std::array<number, 4> pa = products(a);
        const std::array<number, 4> pb = products(b);
        for (std::size_t i = 0; i < 4; ++i) {
            if (pa[i] > pb[i] || pb[i] > pa[i]) {
                return false;
            }
        }
        return true;
    }

    bool unsafe_ = false;
};

// ---- The replays

template <class Number>
bool leaves_range(const Number& /*v*/)
{
    return false;
}

template <class Binary64>
bool leaves_range(const double_double<Binary64>& v)
{
    return v.overflowed;
}

template <class Number>
inline constexpr bool is_double_double = false;
template <class Binary64>
inline constexpr bool is_double_double<double_double<Binary64>> = true;

// What a replay observes: each line search, and for double-double each
// comparison's safety from the compiler's operand orders.
struct replay_observer {
    move_recorder moves;
    order_check* orders;
    void operator()(const minimiser::line_search_event& e) const { moves(e); }
    template <class Binary64>
    void operator()(const minimiser::comparison_event<double_double<Binary64>>& e) const
    {
        (*orders)(e);
    }
};

template <class Number>
replayed replay_in(search_point start, std::uint64_t step_limit)
{
    bool left_range = false;
    // The objective's own sequence of operations, in Number.
    const auto f = [&left_range](double x, double y, double z) {
        const auto v = minimiser::objective_in<Number>(Number(x), Number(y), Number(z));
        left_range = left_range || leaves_range(v);
        return v;
    };
    replayed out;
    order_check orders;
    const auto r =
        minimiser::coordinate_search_in<Number>(f, start, replay_observer{{&out.result}, &orders}, step_limit);
    finish(out.result, r);
    if (left_range) {
        out.why = uncertainty::overflowed;
    } else if (r.status == minimiser::search_status::step_limit) {
        out.why = uncertainty::cut_off;
    } else if (is_double_double<Number> && !orders.safe()) {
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
        return replay_in<double_double<binary64>>(start, step_limit);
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
        return replay_in<double_double<emulated_binary64>>(start, step_limit);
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
    case uncertainty::overflowed:
        return "a value overflows double's range, where libgcc's handling of infinities is not replayed";
    case uncertainty::operand_order:
        return "a decision lies within double-double's rounding, where the order in which the compiler passes an "
               "addition's operands can change it";
    }
    return "";
}

const char* arithmetic_of(format f)
{
    switch (f) {
    case format::binary64:
        return native_binary64_is_binary64 && platform_format() != format::binary64
                   ? "the machine's doubles"
                   : "exact emulation in 64-bit integers";
    case format::x87:
        return "exact emulation in 64-bit integers";
    case format::double_double:
        return native_binary64_is_binary64 ? "libgcc's sequences in the machine's doubles"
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
