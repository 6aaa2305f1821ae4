#include "margins.hpp"

#include <find_minimum/objective.hpp>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace minimiser::margins {

namespace {

using exact::binary;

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

// The renderings the printed line is made of; two points print the same
// line exactly when these agree.
bool prints_same(double a, double b)
{
    char ta[512];
    char tb[512];
    const int la = std::snprintf(ta, sizeof ta, "%.8f", a);
    const int lb = std::snprintf(tb, sizeof tb, "%.8f", b);
    return la == lb && la > 0 && std::string(ta) == std::string(tb);
}

struct call {
    search_point at;
    long double value;
};

// Shared by the recording objective and the observer, which the search takes
// by value: both hold a pointer to it.
struct recording {
    std::vector<call> calls; // the current line search's, so far
    std::vector<comparison> comparisons;
};

comparison make(const line_search_event& e, comparison_kind kind, int attempt, const call& a, const call& b)
{
    return {e.sweep, e.along, kind, attempt, a.value, b.value, scale_at(a.at), scale_at(b.at)};
}

} // namespace

exact::binary rounding_objective::operator()(double x, double y, double z) const
{
    const int p = precision;
    const binary bx = binary::from_double(x);
    const binary by = binary::from_double(y);
    const binary bz = binary::from_double(z);
    const binary two = binary::from_double(2.0);
    // The program's order of operations, each result rounded.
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

recorded_run record_run(search_point start)
{
    recording log;
    recording* const shared = &log;
    const auto record = [shared](double x, double y, double z) {
        const long double v = objective(x, y, z);
        shared->calls.push_back({
            {x, y, z},
            v
        });
        return v;
    };
    // A line search makes 2 probe calls, then 2 calls per walk attempt; the
    // event after it says the calls since the last event are complete.
    const auto observe = [shared](const line_search_event& e) {
        const std::vector<call>& c = shared->calls;
        shared->comparisons.push_back(make(e, comparison_kind::probe, 0, c[0], c[1]));
        int attempt = 0;
        for (std::size_t i = 2; i + 1 < c.size(); i += 2) {
            shared->comparisons.push_back(make(e, comparison_kind::walk, ++attempt, c[i], c[i + 1]));
        }
        shared->calls.clear();
    };
    search_result result = coordinate_search(record, start, observe);
    return {result, std::move(log.comparisons)};
}

search_result run_at_precision(search_point start, int precision)
{
    return coordinate_search(rounding_objective{precision}, start);
}

bool same_run(const search_result& a, const search_result& b)
{
    for (std::size_t i = 0; i < a.moves.size(); ++i) {
        const sweep_moves& ma = a.moves[i];
        const sweep_moves& mb = b.moves[i];
        if (ma.x != mb.x || ma.y != mb.y || ma.z != mb.z) {
            return false;
        }
    }
    return prints_same(a.point.x, b.point.x) && prints_same(a.point.y, b.point.y) && prints_same(a.point.z, b.point.z);
}

int long_double_precision()
{
    return LDBL_MANT_DIG < exact::max_precision ? LDBL_MANT_DIG : exact::max_precision;
}

long double long_double_unit_roundoff()
{
    // Double-double's operations are not correctly rounded, but without
    // cancellation (and the objective has none worse than halving: its value
    // is at least half of x^2 + y^2) their relative error is a small
    // multiple of 2^-106; 2^-104 covers it.
    const int bits = LDBL_MANT_DIG == 106 ? 104 : LDBL_MANT_DIG;
    return power_of_half(bits);
}

long double forward_error_bound(const search_point& p, long double u)
{
    return gamma(rounding_chain, u) * scale_at(p);
}

bool proven_at(const comparison& c, int precision)
{
    const long double u_ld = long_double_unit_roundoff();
    const long double bound = gamma(rounding_chain, power_of_half(precision)) + gamma(rounding_chain, u_ld);
    // The gap and the scales are themselves computed in long double: the
    // gap is taken a little smaller and the scales a little larger than
    // computed, by more than their own rounding errors.
    const long double gap = magnitude(c.first - c.second) * (1.0L - 2.0L * u_ld);
    const long double inflate = 1.0L + 16.0L * u_ld;
    const long double reach = bound * (c.first_scale + c.second_scale) * inflate * inflate;
    return gap > reach;
}

std::optional<int> least_certified_precision(const std::vector<comparison>& comparisons)
{
    constexpr int widest = 256;
    int least = 1;
    for (const comparison& c : comparisons) {
        if (c.is_tie()) {
            continue;
        }
        // Proof at p implies proof at every wider p, so the least p that
        // proves every decision is the largest of each one's least.
        while (least <= widest && !proven_at(c, least)) {
            ++least;
        }
        if (least > widest) {
            return std::nullopt;
        }
    }
    return least;
}

std::string boundary_ulps(double v)
{
    // v = M 2^e with M an integer; the rendering changes at the odd
    // multiples of 0.5e-8, so in units of 1e-8 / 2 the boundaries are the odd
    // integers b, and with N / D = 2 v 10^8 the distance in ulps of v is
    // |N - b D| / (2 10^8 2^max(e, 0)): all integers, so exact.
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
    constexpr std::uint32_t two_e8 = 200000000;
    const big n = (big::from(m) * big::from(two_e8)).shifted_left(e > 0 ? e : 0);
    const int shift = e < 0 ? -e : 0; // D = 2^shift
    big q = n.shifted_right(shift);   // floor(N / D)
    if (!q.bit(0)) {
        q = q + big::from(1);
    }
    const big bd = q.shifted_left(shift);
    const big distance = compare(n, bd) >= 0 ? n - bd : bd - n;
    // Tenths of an ulp, rounded down: floor(10 |N - bD| / (2 10^8)) >> e.
    std::uint32_t rest = 0;
    big tenths = (distance * big::from(10)).divided(two_e8, rest).shifted_right(e > 0 ? e : 0);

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

report analyse(search_point start)
{
    report r;
    r.start = start;
    const recorded_run run = record_run(start);
    r.end = run.result.point;
    r.comparisons = run.comparisons.size();
    for (const comparison& c : run.comparisons) {
        if (c.is_tie()) {
            ++r.ties;
            continue;
        }
        const long double larger = magnitude(c.first) > magnitude(c.second) ? magnitude(c.first) : magnitude(c.second);
        const long double margin = magnitude(c.first - c.second) / larger;
        if (!r.closest || margin < r.min_relative_margin) {
            r.closest = c;
            r.min_relative_margin = margin;
        }
    }

    // Downward from long double's own precision, to the first that changes
    // the run: the least precision is the one above it.
    r.least_observed = 1;
    for (int p = long_double_precision(); p >= 1; --p) {
        if (!same_run(run_at_precision(start, p), run.result)) {
            r.least_observed = p + 1;
            break;
        }
    }
    r.least_certified = least_certified_precision(run.comparisons);
    r.boundary = {boundary_ulps(r.end.x), boundary_ulps(r.end.y), boundary_ulps(r.end.z)};
    return r;
}

const char* kind_name(comparison_kind k)
{
    return k == comparison_kind::probe ? "probe" : "walk";
}

} // namespace minimiser::margins
