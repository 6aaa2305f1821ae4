#include "margins.hpp"

#include "arguments.hpp"
#include "replay.hpp"
#include <find_minimum/find_minimum.hpp>
#include <find_minimum/objective.hpp>
#include <find_minimum/replay.hpp>
#include <find_minimum/report.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tools::margins {

namespace {

using exact::binary;
using exact::long_binary;
using minimiser::report_decimals;

// Long double arithmetic only, never the math library's long double
// functions: where long double's format is chosen by a flag
// (-mlong-double-64, -mlong-double-128) the C library still expects its own.
long double magnitude(long double v)
{
    return v < 0 ? -v : v;
}

// 2^-bits, exactly, for the precisions studied (at most a few hundred bits).
long double power_of_half(int bits)
{
    return static_cast<long double>(std::ldexp(1.0, -bits));
}

// The scale of the forward error bound at a point: the sum of the terms'
// magnitudes, x^2 + y^2 + 2z^2 + |xy|.
long double scale_at(const search_point& p)
{
    const auto x = static_cast<long double>(p.x);
    const auto y = static_cast<long double>(p.y);
    const auto z = static_cast<long double>(p.z);
    return x * x + y * y + 2.0L * z * z + magnitude(x * y);
}

// gamma_n = n u / (1 - n u), or infinity where n u >= 1 and no bound holds.
long double gamma(int n, long double u)
{
    const long double nu = static_cast<long double>(n) * u;
    return nu < 1.0L ? nu / (1.0L - nu) : static_cast<long double>(HUGE_VAL);
}

// The longest chain of roundings from a term to the result: x*x, then the
// three sums.
constexpr int rounding_chain = 4;

// The exact gap |a - b| between two computed values. Taking it in long
// double would not do: IBM double-double's subtraction of close values errs
// relative to the operands, not to the result.
long_binary exact_gap(const comparison& c)
{
    return (exact::from_long_double(c.first) - exact::from_long_double(c.second)).magnitude();
}

// What the bounds on the two values can reach across, at precision p: the
// four forward error bounds (each value at p and at long double's own),
// grown by (1 + 16 u)^2 since the scales and the bounds are themselves
// computed in long double, a few roundings each.
long double reach(const comparison& c, int precision)
{
    const long double u_ld = long_double_unit_roundoff();
    const long double u_p = power_of_half(precision);
    const long double bounds = forward_error_bound(c.first_scale, u_p) + forward_error_bound(c.first_scale, u_ld) +
                               forward_error_bound(c.second_scale, u_p) + forward_error_bound(c.second_scale, u_ld);
    const long double inflate = 1.0L + 16.0L * u_ld;
    return bounds * inflate * inflate;
}

bool proven_with_gap(const comparison& c, const long_binary& gap, int precision)
{
    // No bound at all where gamma_4 is infinite (p <= 2) or the scales are.
    const long double r = reach(c, precision);
    return r <= LDBL_MAX && gap > exact::from_long_double(r);
}

// The gap between two computed values where long double is an IEEE format
// and one is within a factor of two of the other: then their difference is
// exact in long double (Sterbenz), and nothing wider is needed. Elsewhere,
// none.
std::optional<long double> sterbenz_gap(const comparison& c)
{
    if (LDBL_MANT_DIG == 106) {
        return std::nullopt;
    }
    const long double a = magnitude(c.first);
    const long double b = magnitude(c.second);
    const long double larger = a > b ? a : b;
    const long double smaller = a > b ? b : a;
    // Halving the larger value is exact from 4 LDBL_MIN up.
    const bool same_sign = (c.first < 0) == (c.second < 0);
    if (!same_sign || !(larger <= LDBL_MAX) || larger < 4 * LDBL_MIN || smaller < larger * 0.5L) {
        return std::nullopt;
    }
    return magnitude(c.first - c.second);
}

// Judges each comparison of a run as it is made, keeping only what the
// report needs.
class judge {
public:
    void operator()(const comparison& c)
    {
        ++comparisons_;
        if (c.kind == comparison_kind::probe) {
            ++probes_;
        }
        if (c.is_tie()) {
            ++ties_;
        }
        const char* first = outside_range(c.first_at, c.first);
        const char* why = first != nullptr ? first : outside_range(c.second_at, c.second);
        if (why != nullptr) {
            // Its values need not even be finite: no margin, no bound.
            ++out_of_range_;
            if (range_problem_.empty()) {
                range_problem_ = std::string(why) + " at " + where(c);
            }
            return;
        }
        note_magnitudes(c.first_at, c.first);
        note_magnitudes(c.second_at, c.second);
        if (c.is_tie()) {
            return;
        }
        if (const std::optional<long double> gap = sterbenz_gap(c)) {
            const long double larger =
                magnitude(c.first) > magnitude(c.second) ? magnitude(c.first) : magnitude(c.second);
            // Both exact and in double's normal range: scaling them to
            // double's range first, as the exact path does, changes neither
            // quotient nor rounding.
            if (*gap >= static_cast<long double>(DBL_MIN) && larger <= static_cast<long double>(DBL_MAX)) {
                note_margin(c, static_cast<double>(*gap) / static_cast<double>(larger));
            } else {
                note_margin(c, exact_margin(c, exact::from_long_double(*gap)));
            }
            while (least_ <= widest_certified && !proven_by(c, *gap, least_)) {
                ++least_;
            }
            return;
        }
        const long_binary gap = exact_gap(c);
        note_margin(c, exact_margin(c, gap));
        // Proof at p implies proof at every wider p, so the least p that
        // proves every decision is the largest of each one's least.
        while (least_ <= widest_certified && !proven_with_gap(c, gap, least_)) {
            ++least_;
        }
    }

    void fill(report& r) const
    {
        r.comparisons = comparisons_;
        r.probes = probes_;
        r.ties = ties_;
        r.out_of_range = out_of_range_;
        r.closest = closest_;
        r.min_relative_margin = min_relative_margin_;
        r.least_magnitude = least_magnitude_;
        r.greatest_magnitude = greatest_magnitude_;
        std::string because;
        if (ties_ > 0) {
            because = std::to_string(ties_) + (ties_ == 1 ? " comparison is a tie" : " comparisons are ties") +
                      ", and no precision makes the outcome of a tie certain";
        }
        if (!range_problem_.empty()) {
            because += (because.empty() ? "" : "; ") + range_problem_ + ", where the forward error bound does not hold";
        }
        if (because.empty() && least_ > widest_certified) {
            because = "no precision up to " + bits(widest_certified) + " proves every decision";
        }
        if (because.empty()) {
            r.least_certified = least_;
        }
        r.uncertified_because = because;
    }

private:
    static double exact_margin(const comparison& c, const long_binary& gap)
    {
        const long_binary a = exact::from_long_double(c.first).magnitude();
        const long_binary b = exact::from_long_double(c.second).magnitude();
        const long_binary& larger = a > b ? a : b;
        return exact::to_double(gap, larger.top()) / exact::to_double(larger, larger.top());
    }

    static bool proven_by(const comparison& c, long double gap, int precision)
    {
        // No bound at all where gamma_4 is infinite (p <= 2) or the scales are.
        const long double r = reach(c, precision);
        return r <= LDBL_MAX && gap > r;
    }

    void note_margin(const comparison& c, double margin)
    {
        if (!closest_ || margin < min_relative_margin_) {
            closest_ = c;
            min_relative_margin_ = margin;
        }
    }

    // The terms of the objective at a point and its value there, nonzero.
    void note_magnitudes(const search_point& at, long double value)
    {
        const auto x = static_cast<long double>(at.x);
        const auto y = static_cast<long double>(at.y);
        const auto z = static_cast<long double>(at.z);
        const long double seen[] = {x * x, y * y, 2.0L * z * z, magnitude(x * y), magnitude(value)};
        for (const long double m : seen) {
            if (m > 0) {
                least_magnitude_ = least_magnitude_ > 0 && least_magnitude_ < m ? least_magnitude_ : m;
                greatest_magnitude_ = greatest_magnitude_ > m ? greatest_magnitude_ : m;
            }
        }
    }

    std::uint64_t comparisons_ = 0;
    std::uint64_t probes_ = 0;
    std::uint64_t ties_ = 0;
    std::uint64_t out_of_range_ = 0;
    std::optional<comparison> closest_;
    double min_relative_margin_ = 0;
    long double least_magnitude_ = 0;
    long double greatest_magnitude_ = 0;
    int least_ = 1;
    std::string range_problem_;
};

} // namespace
std::optional<rounding_objective> rounding_objective::at(int precision)
{
    if (precision < 1 || precision > exact::max_precision) {
        return std::nullopt;
    }
    return rounding_objective(precision);
}

namespace {

// A number of the emulation whose every operation rounds its result to its
// precision; a constant (precision 0, such as the objective's 2) takes the
// precision of the value it meets, so that 2z is rounded too, which is
// exact in long double but not at fewer bits than z has.
struct rounded {
    binary v;
    int precision = 0;

    explicit rounded(double d) : v(binary::from_double(d)) {}
    rounded(binary value, int p) : v(std::move(value)), precision(p) {}

    static rounded of(const binary& exact_value, const rounded& a, const rounded& b)
    {
        const int p = std::max(a.precision, b.precision);
        return {p > 0 ? exact::round_to(exact_value, p) : exact_value, p};
    }
    friend rounded operator+(const rounded& a, const rounded& b) { return of(a.v + b.v, a, b); }
    friend rounded operator-(const rounded& a, const rounded& b) { return of(a.v - b.v, a, b); }
    friend rounded operator*(const rounded& a, const rounded& b) { return of(a.v * b.v, a, b); }
};

} // namespace

exact::binary rounding_objective::operator()(double x, double y, double z) const
{
    // The inputs stay the exact doubles the search passes.
    return memo_.at(x, y, z, [&] {
        const auto input = [this](double v) { return rounded(binary::from_double(v), precision_); };
        return minimiser::objective_in<rounded>(input(x), input(y), input(z)).v;
    });
}

bool comparison::is_tie() const
{
    // Exact equality is the question: a tie is two equal computed values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
    return first == second;
#pragma GCC diagnostic pop
}

comparison make_comparison(const minimiser::comparison_event<long double>& e)
{
    return {e.sweep,
            e.along,
            e.kind,
            e.attempt,
            e.first,
            e.second,
            e.first_at,
            e.second_at,
            scale_at(e.first_at),
            scale_at(e.second_at)};
}

namespace {

// The same numbers in the short arithmetic, for precisions up to 64 bits:
// every operand is then a double or a result of at most 64 bits.
struct short_rounded {
    exact::short_binary v;
    int precision = 0;

    explicit short_rounded(double d) : v(exact::short_binary::from_double(d)) {}
    short_rounded(const exact::short_binary& value, int p) : v(value), precision(p) {}

    friend short_rounded operator+(const short_rounded& a, const short_rounded& b)
    {
        const int p = std::max(a.precision, b.precision);
        return {exact::short_binary::sum(a.v, b.v, p), p};
    }
    friend short_rounded operator-(const short_rounded& a, short_rounded b)
    {
        b.v.negative = !b.v.negative && !b.v.is_zero();
        return a + b;
    }
    friend short_rounded operator*(const short_rounded& a, const short_rounded& b)
    {
        const int p = std::max(a.precision, b.precision);
        return {exact::short_binary::product(a.v, b.v, p), p};
    }
};

} // namespace

exact::short_binary short_rounding_objective::operator()(double x, double y, double z) const
{
    return memo_.at(x, y, z, [&] {
        const auto input = [this](double v) { return short_rounded(exact::short_binary::from_double(v), precision_); };
        return minimiser::objective_in<short_rounded>(input(x), input(y), input(z)).v;
    });
}

std::optional<replay::run> run_at_precision(search_point start, int precision, std::uint64_t step_limit)
{
    replay::run out;
    if (precision >= 1 && precision <= short_rounding_objective::max_precision) {
        const auto r = minimiser::coordinate_search(short_rounding_objective(precision), start,
                                                    replay::move_recorder{&out}, step_limit);
        replay::finish(out, r);
        return out;
    }
    const std::optional<rounding_objective> f = rounding_objective::at(precision);
    if (!f) {
        return std::nullopt;
    }
    const auto r = minimiser::coordinate_search(*f, start, replay::move_recorder{&out}, step_limit);
    replay::finish(out, r);
    return out;
}

namespace {

// A rerun's value at a point, decided by a bound where it can be: the
// objective in the machine's doubles and the scale of its bound are cheap,
// and wherever the two double values of a comparison lie further apart
// than the bounds on the values at p bits and in doubles reach, the p-bit
// values compare as the doubles do. Only the other comparisons, ties among
// them, compute the p-bit values, in the short arithmetic. Only where
// doubles are evaluated without excess precision, as binary64 rounds them:
// elsewhere (x87) every rerun computes every value.
using screen_real = double;
inline constexpr bool can_screen = FLT_EVAL_METHOD == 0 && DBL_MANT_DIG == 53 && std::numeric_limits<double>::is_iec559;

struct screen {
    int precision;
    screen_real reach_per_scale; // (gamma_4 at p + gamma_4 at the screen's) (1 + 16 u)^2
};

// Objective: the p-bit objective, short_rounding_objective or, above 64
// bits, rounding_objective.
template <class Objective>
struct screened_value {
    using rounded_type = decltype(std::declval<const Objective&>()(0.0, 0.0, 0.0));

    screen_real value;
    screen_real scale;
    search_point at;
    const screen* by;
    const Objective* rounding;
    mutable rounded_type rounded;
    mutable bool have_rounded;

    screened_value() : value(0), scale(0), at{}, by(nullptr), rounding(nullptr), have_rounded(false) {}
    screened_value(const search_point& p, const screen* s, const Objective* f, screen_real v, screen_real sc)
        : value(v), scale(sc), at(p), by(s), rounding(f), have_rounded(false)
    {
    }

    const rounded_type& at_precision() const
    {
        if (!have_rounded) {
            rounded = (*rounding)(at.x, at.y, at.z);
            have_rounded = true;
        }
        return rounded;
    }

    // -1, 0 or 1 as the p-bit value here is below, at or above the other's.
    friend int order(const screened_value& a, const screened_value& b)
    {
        const bool above = a.value > b.value;
        const screen_real larger = above ? a.value : b.value;
        const screen_real smaller = above ? b.value : a.value;
        // The difference of two positive values within a factor of two of
        // each other is exact (Sterbenz). A value of 0 (the origin, or a
        // point the screen does not cover) never passes.
        if (smaller > 0 && smaller >= larger * screen_real(0.5) &&
            larger - smaller > a.by->reach_per_scale * (a.scale + b.scale)) {
            return above ? 1 : -1;
        }
        return compare(a.at_precision(), b.at_precision());
    }
    friend bool operator>(const screened_value& a, const screened_value& b) { return order(a, b) > 0; }
    friend bool operator>=(const screened_value& a, const screened_value& b) { return order(a, b) >= 0; }
};

// Whether every term of the objective at the point, and so every partial
// sum, is zero or a normal number of the screen's type, far from both ends
// of its range: the bound holds there.
bool screenable(double x, double y, double z)
{
    using limits = std::numeric_limits<screen_real>;
    constexpr int low = (limits::min_exponent + limits::digits) / 2 + 8;
    constexpr int high = (limits::max_exponent - 8) / 2;
    const double least = std::ldexp(1.0, std::max(low, DBL_MIN_EXP));
    const double most = std::ldexp(1.0, std::min(high, DBL_MAX_EXP - 1));
    const auto covered = [&](double c) {
        const double m = std::fabs(c);
        return !(m > 0.0) || (m >= least && m <= most);
    };
    return covered(x) && covered(y) && covered(z);
}

template <class Objective>
struct screened_objective {
    const screen* by;
    const Objective* rounding;
    screened_value<Objective> operator()(double x, double y, double z) const
    {
        if (!screenable(x, y, z)) {
            return {{x, y, z}, by, rounding, 0, 0};
        }
        const auto sx = static_cast<screen_real>(x);
        const auto sy = static_cast<screen_real>(y);
        const auto sz = static_cast<screen_real>(z);
        const screen_real xy = sx * sy;
        const auto v = minimiser::objective_in<screen_real>(sx, sy, sz);
        const screen_real sc = sx * sx + sy * sy + 2 * sz * sz + (xy < 0 ? -xy : xy);
        return {{x, y, z}, by, rounding, v, sc};
    }
};

template <class Objective>
replay::run screened_run(search_point start, const screen& by, const Objective& rounding, std::uint64_t step_limit)
{
    replay::run out;
    const auto r = minimiser::coordinate_search(screened_objective<Objective>{&by, &rounding}, start,
                                                replay::move_recorder{&out}, step_limit);
    replay::finish(out, r);
    return out;
}

} // namespace

std::optional<replay::run> screened_run_at_precision(search_point start, int precision, std::uint64_t step_limit)
{
    const std::optional<rounding_objective> general = rounding_objective::at(precision);
    if (!can_screen || precision < 3 || !general) {
        return run_at_precision(start, precision, step_limit);
    }
    const long double u_screen = power_of_half(std::numeric_limits<screen_real>::digits);
    const long double inflate = 1.0L + 16.0L * u_screen;
    const screen by{precision, static_cast<screen_real>(
                                   (gamma(rounding_chain, power_of_half(precision)) + gamma(rounding_chain, u_screen)) *
                                   inflate * inflate)};
    if (precision <= short_rounding_objective::max_precision) {
        return screened_run(start, by, short_rounding_objective(precision), step_limit);
    }
    return screened_run(start, by, *general, step_limit);
}

int long_double_precision()
{
    return LDBL_MANT_DIG < exact::max_precision ? LDBL_MANT_DIG : exact::max_precision;
}

long double long_double_unit_roundoff()
{
    // IBM double-double is not a fixed-precision format, so 2^-106 is no
    // unit roundoff for it, but its roundings in the objective are few.
    // Every product the objective forms (x*x, y*y, (2z)*z, x*y) is of two
    // doubles, and a double-double holds such a product exactly; what is
    // left are the three additions, each of which errs by at most a small
    // multiple of 2^-106 times the sum of its operands' magnitudes, and
    // those sums are at most the scale S. gamma_4 at 2^-104 allows about
    // 16 * 2^-106 * S for those three errors together: more than five
    // units of 2^-106 each. The tests check the objective against the
    // bound at points of every kind of cancellation.
    const int bits = LDBL_MANT_DIG == 106 ? 104 : LDBL_MANT_DIG;
    return power_of_half(bits);
}

long double forward_error_bound(long double scale, long double u)
{
    return gamma(rounding_chain, u) * scale;
}

long double forward_error_bound(const search_point& p, long double u)
{
    return forward_error_bound(scale_at(p), u);
}

bool proven_at(const comparison& c, int precision)
{
    return !c.is_tie() && proven_with_gap(c, exact_gap(c), precision);
}

const char* outside_range(const search_point& at, long double value)
{
    const auto x = static_cast<long double>(at.x);
    const auto y = static_cast<long double>(at.y);
    const auto z = static_cast<long double>(at.z);
    // A term is of nonzero factors exactly where its factors' product is:
    // the doubles themselves are never too small to multiply.
    const long double terms[] = {x * x, y * y, 2.0L * z * z, magnitude(x * y)};
    const bool nonzero_factors[] = {at.x < 0 || at.x > 0, at.y < 0 || at.y > 0, at.z < 0 || at.z > 0,
                                    (at.x < 0 || at.x > 0) && (at.y < 0 || at.y > 0)};
    // The sum of four terms stays finite if each is below an eighth of the
    // largest value; NaN fails every comparison, and so is caught too.
    if (!(magnitude(value) <= LDBL_MAX)) {
        return "a value overflows long double's range";
    }
    for (std::size_t i = 0; i < 4; ++i) {
        if (!(terms[i] <= LDBL_MAX / 8)) {
            return "a term overflows long double's range";
        }
        if (nonzero_factors[i] && terms[i] < LDBL_MIN) {
            return "a term falls below long double's normal range";
        }
    }
    return nullptr;
}

std::string boundary_ulps(double v)
{
    // v = M 2^e with M an integer. The text changes at the odd multiples of
    // half a unit in the last decimal, and at zero, where the sign does; in
    // units of half that unit (10^-d / 2), the first boundaries are the odd
    // integers b. With N / D = 2 v 10^d, the distance to one in ulps of v is
    // |N - b D| / (2 10^d 2^max(e, 0)), and the distance to zero is M: all
    // integers, so exact.
    using big = exact::wide_uint<40>;                      // 1280 bits: every double's N, D and b D
    constexpr int lowest_ulp = DBL_MIN_EXP - DBL_MANT_DIG; // -1074
    std::uint64_t m = 0;
    int e = lowest_ulp;
    if (std::fpclassify(v) != FP_ZERO) {
        int ex = 0;
        const double f = std::frexp(std::fabs(v), &ex);
        m = static_cast<std::uint64_t>(std::ldexp(f, DBL_MANT_DIG));
        e = ex - DBL_MANT_DIG;
        if (e < lowest_ulp) { // subnormal: its ulp is the least one
            m >>= static_cast<unsigned>(lowest_ulp - e);
            e = lowest_ulp;
        }
    }
    std::uint32_t two_units = 2; // 2 10^d
    for (int i = 0; i < report_decimals; ++i) {
        two_units *= 10;
    }
    const big n = (big::from(m) * big::from(two_units)).shifted_left(e > 0 ? e : 0);
    const int shift = e < 0 ? -e : 0; // D = 2^shift
    big q = n.shifted_right(shift);   // floor(N / D)
    if (!q.bit(0)) {
        q = q + big::from(1);
    }
    const big bd = q.shifted_left(shift);
    const big distance = compare(n, bd) >= 0 ? n - bd : bd - n;
    // Tenths of an ulp, rounded down: floor(10 |N - bD| / (2 10^d)) >> e.
    std::uint32_t rest = 0;
    big tenths = (distance * big::from(10)).divided(two_units, rest).shifted_right(e > 0 ? e : 0);
    const big to_zero = big::from(m) * big::from(10);
    if (compare(to_zero, tenths) < 0) {
        tenths = to_zero;
    }

    std::string digits;
    do {
        std::uint32_t digit = 0;
        tenths = tenths.divided(10, digit);
        digits.insert(digits.begin(), static_cast<char>('0' + digit));
    } while (!tenths.is_zero());
    if (digits.size() < 2) {
        digits.insert(digits.begin(), '0');
    }
    digits.insert(digits.end() - 1, '.');
    return digits;
}

report judge_run(search_point start)
{
    report r;
    r.start = start;

    judge judged;
    // Each comparison is judged as the search reports it, and only the
    // moves are kept: the memory does not grow with the comparisons.
    struct observer {
        judge* verdicts;
        replay::move_recorder recorder;
        void operator()(const minimiser::comparison_event<long double>& e) const { (*verdicts)(make_comparison(e)); }
        void operator()(const minimiser::line_search_event& e) const { recorder(e); }
    };
    // The objective's values kept by point (memo.hpp). Passed by its
    // address, its repeated evaluations were all computed: under
    // qemu-sparc64, with long double in software, the tool took 0.62 s from
    // the built-in start with them kept against 0.80 s. (minimise's own
    // objective is inlined, and the compiler shares them there.)
    const auto objective = kept_by_point([](double x, double y, double z) { return minimiser::objective(x, y, z); });
    const auto run = minimiser::coordinate_search(objective, start, observer{&judged, {&r.run}});
    replay::finish(r.run, run);
    r.end = run.point;
    judged.fill(r);
    return r;
}

report analyse(search_point start, const progress_callback& progress)
{
    report r = judge_run(start);

    // The program's own run, the library's compiled search: the run judged
    // here must be it, or nothing said of it holds.
    const minimiser::search_result<long double> program = minimiser::minimise(start, arguments::max_steps);
    r.program_line = minimiser::report_line(program.point);
    if (!replay::same_bits(program.point, r.run.point) || program.evaluations != r.run.evaluations ||
        program.steps != r.run.steps) {
        r.fault = "the tool's own run of the search is not the library's";
        return r;
    }

    // Downward to the first precision that changes the run: the least
    // precision is the one above it. At every precision the certificate
    // covers, each decision's two rounded values are proven to fall the way
    // the run's own did, so the search is rerun only below it (the tests
    // rerun the proven ones too, as the check of the proof); with no
    // certificate, from long double's own precision. A rerun that wants
    // more steps than the run took has changed it already, so none is let
    // take more.
    const int widest = long_double_precision();
    const int from = r.least_certified ? std::min(widest, *r.least_certified - 1) : widest;
    r.least_observed = 1;
    for (int p = from; p >= 1; --p) {
        if (progress) {
            progress(p, from);
        }
        ++r.reruns;
        if (!replay::same_moves(*screened_run_at_precision(start, p, r.run.steps), r.run)) {
            r.least_observed = p == widest ? std::nullopt : std::optional<int>(p + 1);
            break;
        }
    }
    r.boundary = {boundary_ulps(r.end.x), boundary_ulps(r.end.y), boundary_ulps(r.end.z)};

    // Each format's run, replayed exactly and bounded as the platform's run
    // is; this platform's must be the program's own.
    const replay::run& own_run = r.run;
    const std::optional<replay::format> own = replay::platform_format();
    for (const replay::format f : replay::formats) {
        const replay::replayed replayed = replay::replay(f, start, arguments::max_steps);
        format_line& line = r.lines[static_cast<std::size_t>(f)];
        line.arithmetic = replay::arithmetic_of(f);
        if (replayed.why == replay::uncertainty::none) {
            line.line = minimiser::report_line(replayed.result.point);
        } else {
            line.not_certain = replayed.because(arguments::max_steps);
        }
        if (replayed.why == replay::uncertainty::operand_order) {
            // Each order's line, for the reader to find the compiler's.
            for (const replay::order_run& o : replayed.by_order) {
                std::string orders;
                for (int order = 0; order < replay::operand_orders; ++order) {
                    if (((static_cast<unsigned>(o.orders) >> static_cast<unsigned>(order)) & 1U) != 0) {
                        orders += std::string(orders.empty() ? "" : " or ") + std::to_string(order);
                    }
                }
                std::string shown = minimiser::report_line(o.result.point);
                while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) {
                    shown.pop_back();
                }
                line.not_certain.append("; order ").append(orders).append(": ").append(shown);
            }
        }
        if (own && f == *own) {
            // Where the operand orders part, this compiler's is one of them.
            bool matches = replay::same_run(replayed.result, own_run);
            for (const replay::order_run& o : replayed.by_order) {
                matches = matches || replay::same_run(o.result, own_run);
            }
            if (!matches) {
                r.fault = std::string("the replay of this platform's format, ") + replay::format_name(f) +
                          ", is not the program's own run";
            }
        }
    }
    return r;
}

bool within_range(const report& r, int emin, int emax)
{
    if (r.least_magnitude <= 0) {
        return true;
    }
    const int least = exact::from_long_double(r.least_magnitude).top() - 1;
    const int greatest = exact::from_long_double(r.greatest_magnitude).top() - 1;
    // Four terms sum to at most four times the greatest: three bits of
    // headroom keep every partial sum finite.
    return least >= emin && greatest + 3 <= emax;
}

std::size_t lines_not_certain(const report& r)
{
    return static_cast<std::size_t>(
        std::count_if(r.lines.begin(), r.lines.end(), [](const format_line& l) { return l.line.empty(); }));
}

bool same_line_in_every_format(const report& r)
{
    return lines_not_certain(r) == 0 && std::all_of(r.lines.begin(), r.lines.end(),
                                                    [&r](const format_line& l) { return l.line == r.lines[0].line; });
}

namespace {

// "binary64", "binary64 and x87", "binary64, x87 and binary128".
std::string names_of(const std::vector<replay::format>& formats)
{
    std::string out;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        out += (i == 0 ? "" : (i + 1 == formats.size() ? " and " : ", "));
        out += replay::format_name(formats[i]);
    }
    return out;
}

} // namespace

std::string verdict(const report& r)
{
    std::string said;
    const int precision = LDBL_MANT_DIG;
    if (r.least_certified && *r.least_certified <= long_double_precision()) {
        said = "this platform's " + bits(precision) + " exceed the " + bits(*r.least_certified) +
               " the certificate needs, so its decisions are certain";
    } else if (r.least_certified) {
        said = "this platform's " + bits(precision) + " are fewer than the " + bits(*r.least_certified) +
               " the certificate needs, so its decisions are not proven";
    } else {
        said = "nothing certifies this platform's decisions";
    }
    // The formats, in groups that print the same line.
    std::vector<std::vector<replay::format>> groups;
    std::vector<replay::format> unknown;
    for (const replay::format f : replay::formats) {
        const format_line& l = r.lines[static_cast<std::size_t>(f)];
        if (l.line.empty()) {
            unknown.push_back(f);
            continue;
        }
        auto same = std::find_if(groups.begin(), groups.end(), [&](const std::vector<replay::format>& g) {
            return r.lines[static_cast<std::size_t>(g.front())].line == l.line;
        });
        if (same == groups.end()) {
            groups.push_back({f});
        } else {
            same->push_back(f);
        }
    }
    if (unknown.empty() && groups.size() == 1) {
        return said + "; every format prints the same line";
    }
    if (groups.size() == 1) {
        said += "; " + names_of(groups.front()) +
                (groups.front().size() == 1 ? " prints the line shown" : " print the same line");
    } else if (groups.size() > 1) {
        // The most formats that agree, against the rest.
        std::stable_sort(groups.begin(), groups.end(),
                         [](const auto& a, const auto& b) { return a.size() > b.size(); });
        std::vector<replay::format> rest;
        for (std::size_t i = 1; i < groups.size(); ++i) {
            rest.insert(rest.end(), groups[i].begin(), groups[i].end());
        }
        std::sort(rest.begin(), rest.end());
        said += "; " + names_of(rest) + (rest.size() == 1 ? " prints" : " print") +
                (groups.size() == 2 ? " another line than " : " other lines than ") + names_of(groups.front());
    }
    if (!unknown.empty()) {
        said += unknown.size() == 1 ? "; " + names_of(unknown) + "'s line is not certain"
                                    : "; the lines of " + names_of(unknown) + " are not certain";
    }
    return said;
}

int measured_long_double_precision()
{
    return minimiser::measured_long_double_precision();
}

std::string where(const comparison& c)
{
    std::string s = "sweep " + std::to_string(c.sweep) + ", " + axis_name(c.along) + ", ";
    return c.kind == comparison_kind::probe ? s + "probe" : s + "walk attempt " + std::to_string(c.attempt);
}

std::string bits(int n)
{
    return std::to_string(n) + (n == 1 ? " bit" : " bits");
}

const char* kind_name(comparison_kind k)
{
    return k == comparison_kind::probe ? "probe" : "walk";
}

} // namespace tools::margins
