#include "margins.hpp"

#include "replay.hpp"
#include <find_minimum/find_minimum.hpp>
#include <find_minimum/objective.hpp>
#include <find_minimum/report.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace minimiser::margins {

namespace {

using exact::binary;
using exact::long_binary;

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

double coordinate(const search_point& p, axis a)
{
    switch (a) {
    case axis::x:
        return p.x;
    case axis::y:
        return p.y;
    case axis::z:
        break;
    }
    return p.z;
}

// Exact equality is the question in what follows: the search passes the same
// doubles or it does not.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
bool same_point(const search_point& a, const search_point& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Where b lies from a along `along` (+1 above, -1 below, 0 level), or none
// if b differs from a in another coordinate too.
std::optional<int> side_along(const search_point& a, const search_point& b, axis along)
{
    const bool others_held =
        (along == axis::x || a.x == b.x) && (along == axis::y || a.y == b.y) && (along == axis::z || a.z == b.z);
    if (!others_held) {
        return std::nullopt;
    }
    const double from = coordinate(a, along);
    const double to = coordinate(b, along);
    return to > from ? 1 : (to < from ? -1 : 0);
}
#pragma GCC diagnostic pop

axis next_axis(axis a)
{
    return a == axis::z ? axis::y : (a == axis::y ? axis::x : axis::z);
}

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

// Judges each comparison of a run as it is made, keeping only what the
// report needs.
class judge {
public:
    void operator()(const comparison& c)
    {
        ++comparisons_;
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
        if (c.is_tie()) {
            return;
        }
        const long_binary gap = exact_gap(c);
        const long_binary a = exact::from_long_double(c.first).magnitude();
        const long_binary b = exact::from_long_double(c.second).magnitude();
        const long_binary& larger = a > b ? a : b;
        const double margin = exact::to_double(gap, larger.top()) / exact::to_double(larger, larger.top());
        if (!closest_ || margin < min_relative_margin_) {
            closest_ = c;
            min_relative_margin_ = margin;
        }
        // Proof at p implies proof at every wider p, so the least p that
        // proves every decision is the largest of each one's least.
        while (least_ <= widest_certified && !proven_with_gap(c, gap, least_)) {
            ++least_;
        }
    }

    void fill(report& r) const
    {
        r.comparisons = comparisons_;
        r.ties = ties_;
        r.out_of_range = out_of_range_;
        r.closest = closest_;
        r.min_relative_margin = min_relative_margin_;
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
    std::uint64_t comparisons_ = 0;
    std::uint64_t ties_ = 0;
    std::uint64_t out_of_range_ = 0;
    std::optional<comparison> closest_;
    double min_relative_margin_ = 0;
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

exact::binary rounding_objective::operator()(double x, double y, double z) const
{
    const int p = precision_;
    const binary bx = binary::from_double(x);
    const binary by = binary::from_double(y);
    const binary bz = binary::from_double(z);
    const binary two = binary::from_double(2.0);
    // The program's order of operations, each result rounded; 2z included,
    // which is exact in long double but not at fewer bits than z has.
    const binary xx = exact::round_to(bx * bx, p);
    const binary yy = exact::round_to(by * by, p);
    binary sum = exact::round_to(xx + yy, p);
    const binary zz2 = exact::round_to(exact::round_to(two * bz, p) * bz, p);
    sum = exact::round_to(sum + zz2, p);
    const binary xy = exact::round_to(bx * by, p);
    return exact::round_to(sum - xy, p);
}

bool comparison::is_tie() const
{
    // Exact equality is the question: a tie is two equal computed values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
    return first == second;
#pragma GCC diagnostic pop
}

comparison make_comparison(int sweep, axis along, comparison_kind kind, int attempt, long double a,
                           const search_point& a_at, long double b, const search_point& b_at)
{
    return {sweep, along, kind, attempt, a, b, a_at, b_at, scale_at(a_at), scale_at(b_at)};
}

void comparison_recorder::fail(const std::string& why)
{
    if (fault_.empty()) {
        fault_ = "sweep " + std::to_string(sweep_) + ", " + axis_name(along_) + ", call " + std::to_string(calls_ + 1) +
                 " of the line search: " + why;
    }
}

std::optional<comparison> comparison_recorder::call(const search_point& at, long double value)
{
    std::optional<comparison> made;
    // A step below half an ulp of the coordinate leaves it where it is, so
    // a probe or a step may land on the point it started from.
    if (calls_ == 0) {
        const std::optional<int> side = side_along(current_, at, along_);
        if (!side || *side < 0) {
            fail("the first probe is not above the current point along the coordinate due");
        }
    } else if (calls_ == 1) {
        const std::optional<int> side = side_along(current_, at, along_);
        if (!side || *side > 0) {
            fail("the second probe is not below the current point along the coordinate due");
        }
        made = make_comparison(sweep_, along_, comparison_kind::probe, 0, held_, held_at_, value, at);
    } else if (calls_ % 2 == 0) {
        const bool first_attempt = calls_ == 2;
        if (!same_point(at, first_attempt ? current_ : last_there_)) {
            fail(first_attempt ? "the walk does not start at the current point"
                               : "a walk attempt does not start where the last step went");
        }
    } else {
        if (!side_along(held_at_, at, along_)) {
            fail("a walk attempt's step is not along the coordinate due");
        }
        const auto attempt = static_cast<int>((calls_ - 1) / 2);
        made = make_comparison(sweep_, along_, comparison_kind::walk, attempt, held_, held_at_, value, at);
        last_there_ = at;
    }
    if (calls_ % 2 == 0) {
        held_ = value;
        held_at_ = at;
    }
    ++calls_;
    return made;
}

void comparison_recorder::line_search_done(const line_search_event& event)
{
    const auto attempts = static_cast<std::uint64_t>(std::llabs(event.steps)) + 1;
    if (event.sweep != sweep_ || event.along != along_) {
        fail("the line search reported is not the one due");
    } else if (calls_ != 2 + 2 * attempts) {
        fail(std::to_string(calls_) + " calls, where 2 probes and " + std::to_string(attempts) +
             " walk attempts make " + std::to_string(2 + 2 * attempts));
    } else if (!same_point(event.point, held_at_)) {
        fail("the line search ends elsewhere than its last attempt started");
    }
    current_ = event.point;
    calls_ = 0;
    along_ = next_axis(along_);
    if (along_ == axis::z) {
        ++sweep_;
    }
}

std::optional<search_result> run_at_precision(search_point start, int precision)
{
    const std::optional<rounding_objective> f = rounding_objective::at(precision);
    if (!f) {
        return std::nullopt;
    }
    return coordinate_search(*f, start);
}

bool same_moves(const search_result& a, const search_result& b)
{
    for (std::size_t i = 0; i < a.moves.size(); ++i) {
        const sweep_moves& ma = a.moves[i];
        const sweep_moves& mb = b.moves[i];
        if (ma.x != mb.x || ma.y != mb.y || ma.z != mb.z) {
            return false;
        }
    }
    return true;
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

std::optional<std::uint64_t> steps_within(search_point start, std::uint64_t limit)
{
    const search_result r = minimise(start, limit);
    if (r.limit_reached) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(total_steps(r));
}

report judge_run(search_point start)
{
    report r;
    r.start = start;

    comparison_recorder recorder(start);
    judge judged;
    comparison_recorder* const log = &recorder;
    judge* const verdicts = &judged;
    const auto recorded = [log, verdicts](double x, double y, double z) {
        const long double v = objective(x, y, z);
        if (const std::optional<comparison> c = log->call({x, y, z}, v)) {
            (*verdicts)(*c);
        }
        return v;
    };
    const auto observe = [log](const line_search_event& e) { log->line_search_done(e); };
    const search_result run = coordinate_search(recorded, start, observe);
    r.end = run.point;
    r.fault = recorder.fault();
    judged.fill(r);
    return r;
}

report analyse(search_point start, const progress_callback& progress)
{
    report r = judge_run(start);

    // Downward to the first precision that changes the run: the least
    // precision is the one above it. At every precision the certificate
    // covers, each decision's two rounded values are proven to fall the way
    // the run's own did, so the search is rerun only below it (the tests
    // rerun the proven ones too, as the check of the proof); with no
    // certificate, from long double's own precision.
    const search_result reference = coordinate_search(objective, start);
    const int widest = long_double_precision();
    const int from = r.least_certified ? std::min(widest, *r.least_certified - 1) : widest;
    r.least_observed = 1;
    for (int p = from; p >= 1; --p) {
        if (progress) {
            progress(p, from);
        }
        ++r.reruns;
        if (!same_moves(*run_at_precision(start, p), reference)) {
            r.least_observed = p + 1;
            break;
        }
    }
    r.boundary = {boundary_ulps(r.end.x), boundary_ulps(r.end.y), boundary_ulps(r.end.z)};

    // Each format's run, replayed exactly; this platform's must be its own.
    const std::optional<replay::format> own = replay::platform_format();
    for (const replay::format f : replay::formats) {
        const replay::replayed run = replay::replay(f, start);
        const auto i = static_cast<std::size_t>(f);
        r.lines[i] = replay::line_of(run.run.point);
        r.line_inexact_because[i] = run.inexact_because;
        if (own && f == *own && run.inexact_because.empty() && !replay::same_run(run.run, reference)) {
            r.replay_fault = std::string("the replay of this platform's format, ") + replay::format_name(f) +
                             ", does not make the moves its own search makes";
        }
    }
    return r;
}

int measured_long_double_precision()
{
#if LDBL_MANT_DIG == 106
    // IBM double-double holds 1 + 2^-p for p far beyond its 106 bits: there
    // is no one precision to measure, and no precision control either.
    return LDBL_MANT_DIG;
#else
    // 1 + 2^-p rounds to 1 (a tie, to even) first at p = the precision the
    // arithmetic really rounds to: x87's precision control can make that 53
    // or 24 while long double keeps its 64-bit significand. Through memory,
    // so that nothing is worked out at compile time.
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
#endif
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

} // namespace minimiser::margins
