#include "arguments.hpp"
#include "bits.hpp"
#include "margins.hpp"
#include "x87_precision.hpp"
#include <find_minimum/objective.hpp>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace margins_tests {
namespace {

using namespace tools;
using namespace tools::margins;
using minimiser::objective;
using testing_support::bits;

exact::binary exact_number(double v)
{
    return exact::binary::from_double(v);
}

TEST(ExactArithmetic, RoundsToNearestWithTiesToEven)
{
    struct rounding_case {
        double value;
        int precision;
        double rounded;
    };
    const rounding_case cases[] = {
        {5, 2, 4},     // 101: a tie, to the even 100
        {7, 2, 8},     // 111: up, carrying into a new bit
        {11, 3, 12},   // 1011: a tie, to the even 1100
        {9, 3, 8},     // 1001: a tie, to the even 1000
        {19, 3, 20},   // 10011: above the tie
        {-11, 3, -12}, // symmetric in sign
        {6, 2, 6},     // already fits
    };
    for (const rounding_case& c : cases) {
        EXPECT_TRUE(exact::round_to(exact_number(c.value), c.precision) == exact_number(c.rounded))
            << c.value << " to " << c.precision << " bits";
    }
    // Sums far apart keep the rounding of the exact sum: 1 + 2^-300 rounds to
    // 1, and 1 - 2^-300 at 53 bits rounds to 1, not below it.
    const exact::binary one = exact_number(1);
    const exact::binary tiny = exact_number(0x1p-300);
    EXPECT_TRUE(exact::round_to(one + tiny, 53) == one);
    EXPECT_TRUE(exact::round_to(one - tiny, 53) == one);
    EXPECT_TRUE(one - tiny < one);
}

TEST(ExactArithmetic, SumsAndDifferencesAreExactWithTheRightSign)
{
    struct sum_case {
        double a, b, sum; // a + b, exactly
    };
    const sum_case cases[] = {
        {2, -3, -1}, // cancellation, the second operand larger: its sign
        {-2, 3, 1},
        {3, -2, 1},
        {1, -1, 0},
        {0x1p-60, -0x1p-8, -0x1.ffffffffffffep-9}, // far apart, exact in 53 bits
        {1e300, 1e300, 2e300},
    };
    for (const sum_case& c : cases) {
        EXPECT_TRUE(exact_number(c.a) + exact_number(c.b) == exact_number(c.sum)) << c.a << " + " << c.b;
        EXPECT_TRUE(exact_number(c.a) - exact_number(-c.b) == exact_number(c.sum)) << c.a << " - " << -c.b;
    }
}

// The short arithmetic must round every sum and product exactly as the
// general one does: the reruns and the x87 and binary64 replays take it.
// Operands up to 64 bits (doubles, and results rounded to 64 bits), sums
// whose leading bits lie 0 to 200 apart (the sticky bit's edges at 62, 63
// and 126), ties at every rounding position, cancellation to zero and to
// a few bits, carries into a new bit, subnormal doubles.
TEST(ShortArithmetic, RoundsEverySumAndProductAsTheGeneralOne)
{
    std::vector<exact::short_binary> operands;
    std::vector<exact::binary> exact_operands;
    const auto add = [&](double d) {
        operands.push_back(exact::short_binary::from_double(d));
        exact_operands.push_back(exact_number(d));
    };
    for (const double d : {1.0, -1.0, 3.0, 0x1.fffffffffffffp0, 0x1.0000000000001p0, -0x1.8p0, 0x1p-1074, 0x1.8p-1060,
                           -0x1p-1022, 0.1, -0.3, 0x1.5555555555555p-2}) {
        for (const int apart : {0, 1, 2, 11, 52, 53, 61, 62, 63, 64, 65, 125, 126, 127, 200}) {
            add(std::ldexp(d, -apart));
        }
    }
    // Values of 64 bits, as a rounded result has: a double and its low part.
    for (const int precision : {64, 63, 54}) {
        const exact::short_binary third = exact::short_binary::product(
            exact::short_binary::from_double(1.0 / 3.0), exact::short_binary::from_double(0.7), precision);
        operands.push_back(third);
        exact_operands.push_back(exact::round_to(exact_number(1.0 / 3.0) * exact_number(0.7), precision));
        ASSERT_TRUE(third.exactly() == exact_operands.back()) << precision;
    }
    for (std::size_t i = 0; i < operands.size(); ++i) {
        for (std::size_t j = 0; j < operands.size(); ++j) {
            for (const int precision : {1, 2, 3, 21, 24, 52, 53, 54, 63, 64}) {
                const exact::binary sum = exact::round_to(exact_operands[i] + exact_operands[j], precision);
                const exact::binary difference = exact::round_to(exact_operands[i] - exact_operands[j], precision);
                const exact::binary product = exact::round_to(exact_operands[i] * exact_operands[j], precision);
                exact::short_binary negated = operands[j];
                negated.negative = !negated.negative && !negated.is_zero();
                ASSERT_TRUE(exact::short_binary::sum(operands[i], operands[j], precision).exactly() == sum)
                    << i << " + " << j << " at " << precision << " bits";
                ASSERT_TRUE(exact::short_binary::sum(operands[i], negated, precision).exactly() == difference)
                    << i << " - " << j << " at " << precision << " bits";
                ASSERT_TRUE(exact::short_binary::product(operands[i], operands[j], precision).exactly() == product)
                    << i << " * " << j << " at " << precision << " bits";
            }
        }
    }
}

// The reruns take the short arithmetic up to 64 bits, and the analysis
// screens their comparisons by the bound: both must make the general
// arithmetic's runs, to the last move. The starts: the built-in one, ties
// (1, 0, 0), one beyond the screen's range (a coordinate near 2^-600),
// and a line search of small relative gaps (z from 38).
TEST(ShortArithmetic, RerunsMakeTheGeneralArithmeticsRuns)
{
    for (const search_point start :
         {search_point{-0.2, 0.3, 0.2}, search_point{1, 0, 0},
          search_point{0x1.f44e97e2ca84cp-600, 0x1.70f1d4d8aec00p-5, 0.8}, search_point{0.1, -0.2, 38}}) {
        for (const int precision : {113, 80, 64, 53, 24, 21, 20, 8, 3}) {
            replay::run general;
            const auto r = minimiser::coordinate_search(*rounding_objective::at(precision), start,
                                                        replay::move_recorder{&general});
            replay::finish(general, r);
            const std::string where = std::to_string(start.x) + ", " + std::to_string(start.y) + ", " +
                                      std::to_string(start.z) + " at " + std::to_string(precision) + " bits";
            // Above the short arithmetic's reach a plain rerun is this very
            // run of the general arithmetic: only the screened one is new.
            if (precision <= short_rounding_objective::max_precision) {
                EXPECT_TRUE(replay::same_run(*run_at_precision(start, precision), general)) << where;
            }
            EXPECT_TRUE(replay::same_run(*screened_run_at_precision(start, precision), general)) << where;
        }
    }
}

// Doubles are taken from their bits and given back by building them, where
// the machine's doubles are IEEE binary64: every kind of double must come
// out as frexp and ldexp make it, subnormals and the ends of the range too.
TEST(ExactArithmetic, TakesAndGivesDoublesExactly)
{
    const double doubles[] = {1.0,     -0.7,     1.0 / 3.0, DBL_MIN,     -DBL_MIN * (1 - DBL_EPSILON),
                              DBL_MAX, -DBL_MAX, 0x1p-1074, 0x1.8p-1070, 0x1.fffffffffffffp-1023};
    for (const double d : doubles) {
        int e = 0;
        const double m = std::frexp(std::fabs(d), &e);
        exact::binary by_frexp;
        by_frexp.significand = exact::binary::significand_type::from(static_cast<std::uint64_t>(std::ldexp(m, 53)));
        by_frexp.exponent = e - 53;
        by_frexp.negative = d < 0;
        EXPECT_TRUE(exact_number(d) == by_frexp) << d;
        EXPECT_EQ(exact::to_double(exact_number(d)), d) << d;
    }
    // 54 bits that round up into a 55th, and values just past either end
    // of the normal range.
    exact::binary ones;
    ones.significand = exact::binary::significand_type::from((std::uint64_t{1} << 54U) - 1U);
    EXPECT_EQ(exact::to_double(ones), 0x1p54);
    exact::binary past_max;
    past_max.significand = exact::binary::significand_type::from(1);
    past_max.exponent = 1024;
    // Not compared by ==: under qemu-m68k, the infinity compared unequal
    // to HUGE_VAL.
    EXPECT_TRUE(std::isinf(exact::to_double(past_max)) && exact::to_double(past_max) > 0);
    exact::binary below_min = past_max;
    below_min.exponent = -1023;
    EXPECT_EQ(exact::to_double(below_min), 0x1p-1023);
}

TEST(ExactArithmetic, TakesLongDoublesExactly)
{
    // 1 + 2^-(p-1) needs every bit of the significand; so does its negation.
    const long double eps = LDBL_EPSILON;
    const auto one = exact::long_binary::from_double(1.0);
    const auto tail = exact::long_binary::from_double(static_cast<double>(eps)); // a power of two
    EXPECT_TRUE(exact::from_long_double(1.0L + eps) == one + tail);
    EXPECT_TRUE(exact::from_long_double(-(1.0L + eps)) == exact::long_binary{} - (one + tail));
    EXPECT_TRUE(exact::from_long_double(0.0L).is_zero());
    // Far outside double's range where long double has the exponents for it.
    const long double huge = static_cast<long double>(DBL_MAX) * 4.0L;
    if (huge <= LDBL_MAX) {
        EXPECT_EQ(exact::from_long_double(huge).top(), 1026);
    }
}

TEST(ExactArithmetic, RefusesPrecisionsItCannotHold)
{
    EXPECT_TRUE(rounding_objective::at(exact::max_precision).has_value());
    EXPECT_TRUE(rounding_objective::at(1).has_value());
    EXPECT_FALSE(rounding_objective::at(exact::max_precision + 1).has_value());
    EXPECT_FALSE(rounding_objective::at(0).has_value());
    EXPECT_FALSE(run_at_precision({-0.2, 0.3, 0.2}, 200).has_value());
#if defined(GTEST_HAS_DEATH_TEST) && !defined(_WIN32)
#if GTEST_HAS_DEATH_TEST
    const exact::binary third = exact::round_to(exact_number(1.0 / 3.0), 53);
    EXPECT_DEATH(exact::round_to(third, 114), "precision outside");
    // 150-bit operands cannot be aligned 238 bits apart in 384 bits.
    exact::binary wide = third * third * exact_number(1.0 / 3.0);
    exact::binary low = wide;
    low.exponent -= 230;
    EXPECT_DEATH(wide + low, "wider than the significand");
    // Operands of 192 and 193 bits: their product needs 385 of the 384.
    const auto operand = [](int bits) {
        exact::binary v;
        using limbs = exact::binary::significand_type;
        v.significand = limbs::from(1).shifted_left(bits - 1) + limbs::from(1);
        return v;
    };
    EXPECT_DEATH(operand(192) * operand(193), "product wider than the significand");
    EXPECT_EQ((operand(192) * operand(192)).significand.bit_length(), exact::binary::capacity - 1)
        << "exactly wide enough";
    // NaN is neither below nor above zero; it must not pass for +0.
    EXPECT_DEATH(exact::from_long_double(static_cast<long double>(std::nan(""))), "NaN");
#endif
#endif
}

// A long double taken apart into doubles, exactly: each piece's removal is
// exact, and three pieces hold even binary128's 113 bits.
exact::binary exactly(long double v)
{
    exact::binary pieces;
    long double rest = v;
    for (int i = 0; i < 3; ++i) {
        const auto piece = static_cast<double>(rest);
        pieces = pieces + exact::binary::from_double(piece);
        rest -= static_cast<long double>(piece);
    }
    return pieces;
}

// The kept values are the objective's: a point is computed again once
// eight newer ones have been, and points that differ in any bit of any
// coordinate, a zero's sign among them, are never taken for each other.
TEST(PointMemo, ComputesOnlyWhatItDoesNotHoldAndNeverMixesPoints)
{
    const auto value_at = [](double x, double y, double z) {
        return (std::signbit(x) ? 1000.0 : 0.0) + x + 3 * y + 9 * z;
    };
    const search_point settled_sweep[] = {{0, 0, 1}, {0, 0, -1}, {0, 0, 0}, {0, 0, 1},  {0, 1, 0}, {0, -1, 0},
                                          {0, 0, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    const search_point nine[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0},
                                 {6, 0, 0}, {7, 0, 0}, {8, 0, 0}, {9, 0, 0}};
    const search_point signs[] = {{0.0, 0, 0}, {-0.0, 0, 0}, {0, 0, 0x1p-1074}, {0, 0x1p-1074, 0}};
    struct sequence {
        const char* name;
        std::vector<search_point> points;
        int rounds;
        int computed; // in all the rounds
    };
    const sequence cases[] = {
        {"a settled sweep, again and again", {std::begin(settled_sweep), std::end(settled_sweep)}, 100, 7},
        {"nine points in turn, each pushed out before it comes back", {std::begin(nine), std::end(nine)}, 3, 27},
        {"zeros of either sign and points one bit apart", {std::begin(signs), std::end(signs)}, 2, 4},
    };
    for (const sequence& c : cases) {
        SCOPED_TRACE(c.name);
        point_memo<double> memo;
        int computed = 0;
        for (int round = 0; round < c.rounds; ++round) {
            for (const search_point& p : c.points) {
                const double v = memo.at(p.x, p.y, p.z, [&] {
                    ++computed;
                    return value_at(p.x, p.y, p.z);
                });
                EXPECT_EQ(bits(v), bits(value_at(p.x, p.y, p.z))) << p.x << ", " << p.y << ", " << p.z;
            }
        }
        EXPECT_EQ(computed, c.computed);
    }
}

// Where long double is an IEEE format, rounding each operation to its
// precision must reproduce the objective bit for bit: the emulation and the
// objective's order of operations check each other. IBM double-double is not
// a fixed-precision format, so no precision reproduces it; there the
// objective must stay within the forward error bound that the certificate
// assumes for it.
TEST(RoundingObjective, ReproducesTheObjectiveInThisFormat)
{
    const search_point points[] = {
        {0.37, 0.37, 7e-4},
        {0.9, 0.9, 1e-5},
        {0.1, 0.5, 0.7},
        {-0.2, 0.3, 0.2},
        {1e20, 5e19, 1e-3},
        {3.0e-100, -1.5e-100, 2.0e-101},
        // Where libgcc's double-double objective errs by 4.1 units of
        // 2^-106 S: within the 2^-104 the certificate assumes for it, beyond
        // what 2^-106 would allow.
        {0x1.f8403c3a3b033p+3, -0x1.68020beb86b5dp+1, 0x1.ec0a79517e43ap-28},
    };
    for (const search_point& p : points) {
        // Through memory: the objective is inline, and a compiler that worked
        // it out at compile time would round as its own arithmetic does, not
        // as the run-time library's (libgcc's, for double-double).
        const volatile double x = p.x;
        const volatile double y = p.y;
        const volatile double z = p.z;
        const exact::binary got = exactly(objective(x, y, z));
        if (LDBL_MANT_DIG != 106) {
            EXPECT_TRUE(got == (*rounding_objective::at(LDBL_MANT_DIG))(p.x, p.y, p.z))
                << "at (" << p.x << ", " << p.y << ", " << p.z << ")";
            continue;
        }
        // Against the exact value.
        const exact::binary ex = exact_number(p.x);
        const exact::binary ey = exact_number(p.y);
        const exact::binary ez = exact_number(p.z);
        exact::binary error = got - (ex * ex + ey * ey + (exact_number(2.0) * ez) * ez - ex * ey);
        error.negative = false;
        const long double bound = forward_error_bound(p, long_double_unit_roundoff());
        EXPECT_TRUE(compare(error, exactly(bound)) <= 0) << "at (" << p.x << ", " << p.y << ", " << p.z << ")";
    }
}

// The forward error bound holds for the emulated objective at every
// precision from 3 bits to 30, at points of three kinds: random, with z
// dominant (where 2z^2 is most of the scale), and near x = y (where xy
// cancels most of x^2 + y^2). A scale that left out a term's factor, or a
// chain of roundings one short, lets some of them through.
TEST(RoundingObjective, StaysWithinTheForwardErrorBoundAtEveryPrecision)
{
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    const auto uniform = [&state]() { // in [-1, 1), from a fixed xorshift sequence
        state ^= state << 13U;
        state ^= state >> 7U;
        state ^= state << 17U;
        return static_cast<double>(state >> 11U) * 0x1p-52 - 1.0;
    };
    std::vector<search_point> points;
    for (int i = 0; i < 120; ++i) {
        const double a = uniform();
        const double b = uniform();
        const double c = uniform();
        points.push_back({a, b, c});
        points.push_back({a * 1e-2, b * 1e-2, c * 2.0});
        points.push_back({a, a * (1.0 + b * 1e-6), c * 1e-3});
    }
    // Rare points where the error exceeds gamma_3 at 7 or 8 bits, found by a
    // search of millions: the longest chain of roundings really is four.
    points.push_back({0x1.598da5c1ab7ep-3, -0x1.e81cf6a237dfp-4, 0x1.020af40af61eep-1});
    points.push_back({-0x1.14d415bd1e5f9p-5, -0x1.0431a9f67136p-6, -0x1.16edd30dee078p-2});
    points.push_back({0x1.38f53f8947229p-8, 0x1.2ce05f17424acp-7, 0x1.0620ecd718c8p-5});
    const exact::binary two = exact_number(2.0);
    int violations = 0;
    for (const search_point& p : points) {
        const exact::binary x = exact_number(p.x);
        const exact::binary y = exact_number(p.y);
        const exact::binary z = exact_number(p.z);
        const exact::binary value = x * x + y * y + (two * z) * z - x * y;
        for (int precision = 3; precision <= 30; ++precision) {
            exact::binary error = (*rounding_objective::at(precision))(p.x, p.y, p.z) - value;
            error.negative = false;
            const long double bound = forward_error_bound(p, static_cast<long double>(std::ldexp(1.0, -precision)));
            if (compare(error, exactly(bound)) > 0 && ++violations <= 5) {
                ADD_FAILURE() << "at " << precision << " bits, at (" << p.x << ", " << p.y << ", " << p.z << ")";
            }
        }
    }
    EXPECT_EQ(violations, 0);
}

// The precision long double arithmetic really has is measured: under x87
// precision control it is not the format's, and the tool, whose bounds
// assume the format's, refuses to analyse.
TEST(Margins, MeasuresTheLongDoublePrecisionInForce)
{
    EXPECT_EQ(measured_long_double_precision(), LDBL_MANT_DIG);
#if defined(__x86_64__) && LDBL_MANT_DIG == 64
    const testing_support::x87_precision double_precision(0x2u); // 53 bits
    EXPECT_EQ(measured_long_double_precision(), 53);
    const testing_support::x87_precision single_precision(0x0u); // 24 bits
    EXPECT_EQ(measured_long_double_precision(), 24);
#endif
}

// At 3 bits, by hand, for x = y = 1/16 and z = 9/16 (binary 0.1001):
// x^2 = y^2 = 1/256 and their sum 1/128 are exact; 2z = 1.001 is a tie
// between 1.00 and 1.01 and goes to the even 1; (2z) z = 9/16 is a tie
// again, to 1/2; 1/128 + 1/2 = 0.1000001 rounds to 1/2; x y = 1/256; and
// 1/2 - 1/256 = 0.01111111 rounds up to 1/2. Left unrounded, 2z would give
// 5/8; the exact value is 163/256.
TEST(RoundingObjective, RoundsEveryOperationByHandAtThreeBits)
{
    const exact::binary got = (*rounding_objective::at(3))(0.0625, 0.0625, 0.5625);
    EXPECT_TRUE(got == exact_number(0.5));
    EXPECT_TRUE((*rounding_objective::at(53))(0.0625, 0.0625, 0.5625) == exact_number(163.0 / 256.0));
}

comparison pair(long double first, long double second, long double first_scale, long double second_scale)
{
    comparison c = make_comparison({1, axis::x, comparison_kind::walk, 1, {0, 0, 0}, {0, 0, 0}, first, second, false});
    c.first_scale = first_scale;
    c.second_scale = second_scale;
    return c;
}

// A pair a relative 2^-20 apart at unit scale: the bound 2 gamma_4(2^-p)
// reaches across the gap from p = 23 down, and no longer at p = 24.
TEST(Certificate, ProvesADecisionExactlyWhenTheBoundsAreApart)
{
    const comparison c = pair(1.0L + 0x1p-20L, 1.0L, 1.0L, 1.0L);
    EXPECT_TRUE(proven_at(c, 24));
    EXPECT_FALSE(proven_at(c, 23));
    const comparison swapped = pair(1.0L, 1.0L + 0x1p-20L, 1.0L, 1.0L);
    EXPECT_TRUE(proven_at(swapped, 24));
    EXPECT_FALSE(proven_at(swapped, 23));
    EXPECT_FALSE(proven_at(pair(2.0L, 2.0L, 2.0L, 2.0L), widest_certified)) << "a tie";
    // Each value's bound at its own point's scale: 16 and 1 give
    // gamma_4(2^-p) * 17, which reaches across 2^-20 at p = 26 and not at 27.
    // Either value's bound taken at the other's scale would prove it at 26.
    for (const comparison& scaled :
         {pair(1.0L + 0x1p-20L, 1.0L, 16.0L, 1.0L), pair(1.0L + 0x1p-20L, 1.0L, 1.0L, 16.0L)}) {
        EXPECT_TRUE(proven_at(scaled, 27));
        EXPECT_FALSE(proven_at(scaled, 26));
    }
}

// At the widest precision the run's own long double is what is left: each
// value is within gamma_4(u) of its exact value, u the platform's unit
// roundoff, so at unit scales a gap of 4u is within reach and 16u is not.
// And the scales, computed in long double, are grown before use: scales a
// few u below 1 must not let a gap of 8u through that the true scales would
// stop.
TEST(Certificate, CountsTheRunsOwnRoundingAndTheScalesOwn)
{
    const long double u = long_double_unit_roundoff();
    const int p = widest_certified;
    EXPECT_FALSE(proven_at(pair(1.0L + 4 * u, 1.0L, 1.0L, 1.0L), p));
    EXPECT_TRUE(proven_at(pair(1.0L + 16 * u, 1.0L, 1.0L, 1.0L), p));
    // 2 gamma_4(u) (1 - 20u) is below 8u; grown by (1 + 16u)^2 it is above.
    const long double scale = 1.0L - 20 * u;
    EXPECT_FALSE(proven_at(pair(1.0L + 8 * u, 1.0L, scale, scale), p));
}

TEST(Certificate, KnowsWhereLongDoublesRangeEnds)
{
    struct range_case {
        search_point at;
        bool outside_where_long_double_has_doubles_range;
    };
    const range_case cases[] = {
        {{-0.2, 0.3, 0.2}, false},  {{1e200, 0, 0}, true}, // x^2 overflows
        {{1e-200, 0, 0}, true},                            // x^2 is subnormal or zero
        {{0, 0, 0}, false},                                // zero terms are exact
        {{1e-160, 1e160, 0}, true},                        // x^2 underflows though the value is 1e320's
    };
    const bool doubles_range = LDBL_MAX_EXP == DBL_MAX_EXP;
    for (const range_case& c : cases) {
        const long double value = objective(c.at.x, c.at.y, c.at.z);
        const bool outside = outside_range(c.at, value) != nullptr;
        EXPECT_EQ(outside, doubles_range && c.outside_where_long_double_has_doubles_range)
            << "at (" << c.at.x << ", " << c.at.y << ", " << c.at.z << ")";
    }
}

// The judged run alone is enough where the figure is the certificate's: it
// costs one run, where the whole analysis costs up to a hundred emulated
// ones (minutes under an emulator).
TEST(Margins, FromTheOriginEveryProbeIsATieAndNothingIsCertified)
{
    const report r = judge_run({0.0, 0.0, 0.0});
    // Per line search one probe and one failed walk attempt, 3000 of each.
    EXPECT_EQ(r.comparisons, 6000u);
    EXPECT_EQ(r.ties, 3000u);
    ASSERT_TRUE(r.closest.has_value());
    EXPECT_EQ(r.closest->kind, comparison_kind::walk);
    // f(0) = 0 against f(-h) > 0: the whole of the larger value.
    EXPECT_EQ(r.min_relative_margin, 1.0);
    EXPECT_FALSE(r.least_certified.has_value());
    EXPECT_NE(r.uncertified_because.find("3000 comparisons are ties"), std::string::npos) << r.uncertified_because;
}

TEST(Margins, BelowLongDoublesNormalRangeNothingIsCertified)
{
    if (LDBL_MIN_EXP < DBL_MIN_EXP - 100) {
        GTEST_SKIP() << "long double's range reaches far below double's: no run of doubles leaves it";
    }
    const report r = judge_run({1e-160, 0.3, 0.2});
    EXPECT_FALSE(r.least_certified.has_value());
    EXPECT_NE(r.uncertified_because.find("falls below long double's normal range at sweep 1, z, probe"),
              std::string::npos)
        << r.uncertified_because;
}

// The tools' command line: what each refuses, in one line, a far start
// among them.
TEST(Arguments, RefusesInOneLineWithEveryCharacterShown)
{
    struct argument_case {
        std::vector<const char*> words;
        const char* refusal; // a part of it; empty for none
    };
    // clang-format off
    const argument_case cases[] = {
        {{},                      ""},
        {{"--json", "0", "0", "0"}, ""},
        {{"1", "2"},              "expected three numbers X Y Z for the start, got 2"},
        {{"1\n2", "0", "0"},      "not a number: '1\\n2'"},
        {{"\x1b[2J", "0", "0"},   "not a number: '\\x1b[2J'"},
        {{"-\x1b[2J", "0", "0"},  "unknown option '-\\x1b[2J'"},
        {{"0", "it's", "0"},       "not a number: 'it\\'s'"},
        {{"--fast"},              "unknown option '--fast'"},
        {{"1e9", "1e9", "1e9"},   "takes more than 1000000 steps"},
        {{"-0.2", "0.3", "0.2"},  ""},
    };
    // clang-format on
    for (const argument_case& c : cases) {
        std::vector<const char*> argv = {"tool"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        const arguments::command_line parsed = arguments::parse(static_cast<int>(argv.size()), argv.data(), {"--json"});
        SCOPED_TRACE(testing::Message() << "refusal '" << parsed.refusal << "'");
        if (*c.refusal == '\0') {
            EXPECT_TRUE(parsed.refusal.empty());
        } else {
            EXPECT_NE(parsed.refusal.find(c.refusal), std::string::npos);
        }
        EXPECT_EQ(parsed.refusal.find('\n'), std::string::npos);
        EXPECT_EQ(parsed.refusal.find('\x1b'), std::string::npos);
    }
}

// A far start is refused by proof, without its million steps, only where
// its run does reach the limit. At a limit of 100 a walk's 101 attempts go
// some 0.0386, 101 steps: the starts beside that edge are the ones a
// looser proof would claim, and each run is cheap enough to make.
TEST(Arguments, ProvesAStepLimitOnlyWhereTheRunReachesIt)
{
    struct proof_case {
        const char* what;
        search_point start;
        bool proved;
    };
    const double step = 0.001 * 0.3819660112501051;
    // clang-format off
    const proof_case cases[] = {
        {"y, 101 steps and a half away",        {0, 101.5 * step, 0}, true},
        // Its 101st attempt lowers the objective too, but the proof asks
        // for a whole step more than the limit's.
        {"y, 100 steps and three quarters away", {0, 100.75 * step, 0}, false},
        {"y, 99 steps and a half away",         {0, 99.5 * step, 0},  false},
        {"y, beyond the edge",                  {0, 0.0390, 0},     true},
        {"y, within it: 97 steps, then done",   {0, 0.0370, 0},     false},
        {"y, upward",                           {0, -0.0390, 0},    true},
        {"z, whose f is twice as steep",        {0, 0, 0.0390},     true},
        {"z, within the edge",                  {0, 0, 0.0370},     false},
        {"y, after z's 79 steps moved it",      {0, 0.0500, 0.030}, true},
        {"y toward x / 2, too near",            {0.01, 0.0390, 0},  false},
        {"x toward y / 2, y having moved",      {0.2, 0.1, 0},      true},
        {"x within reach of y / 2",             {0.04, 0.01, 0},    false},
        {"x toward y / 2, y's walk unknown",    {0.07, 0.05, 0},    false},
        {"beyond the proof's range",            {1e300, 0.3, 0.2},  false},
        {"the built-in start, z's 524 steps",   minimiser::built_in_start, true},
    };
    // clang-format on
    const std::uint64_t limit = 100;
    for (const proof_case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool proved = arguments::proves_step_limit(c.start, limit);
        EXPECT_EQ(proved, c.proved);
        if (proved) {
            EXPECT_EQ(minimiser::minimise(c.start, limit).status, minimiser::search_status::step_limit);
        }
    }
    // The refused starts of the tools' own tests are proved at the tools'
    // limit, and the built-in start's run of 2355 steps is not.
    for (const search_point far :
         {search_point{1e4, 0, 0}, search_point{5e-324, 1e4, 0}, search_point{1e9, 1e9, 1e9}}) {
        EXPECT_TRUE(arguments::proves_step_limit(far, arguments::max_steps)) << bits(far);
    }
    EXPECT_FALSE(arguments::proves_step_limit(minimiser::built_in_start, arguments::max_steps));
}

// The figures docs/reproducibility.md gives for the built-in start, the same in every
// long double format but for the returned point's last bits. One test, so
// that the analysis runs once.
TEST(MarginsFromTheBuiltInStart, GivesThePinnedFiguresAndTheObservedPrecisionIsTheEdge)
{
    const search_point start{-0.2, 0.3, 0.2};
    const report r = analyse(start);
    // 16,710 evaluations: 3000 probes of 2, and 2 per walk attempt.
    EXPECT_EQ(r.comparisons, 3000u + (16710u - 6000u) / 2);
    EXPECT_EQ(r.ties, 0u);
    ASSERT_TRUE(r.closest.has_value());
    EXPECT_EQ(where(*r.closest), "sweep 1, z, walk attempt 524");
    EXPECT_NEAR(r.min_relative_margin, 3.280331e-7, 1e-12);
    EXPECT_EQ(r.least_observed, 22);
    EXPECT_EQ(r.least_certified, 25);
    EXPECT_EQ(r.reruns, 4) << "at 24, 23, 22 and 21 bits, below the certificate";
    EXPECT_TRUE(r.uncertified_because.empty()) << r.uncertified_because;
    EXPECT_EQ(r.boundary[0], LDBL_MANT_DIG > DBL_MANT_DIG ? "41180377600.3" : "41180377601.3");

    const replay::run& normal = r.run;
    EXPECT_TRUE(replay::same_moves(*run_at_precision(start, 22), normal));
    EXPECT_FALSE(replay::same_moves(*run_at_precision(start, 21), normal));
    // The analysis takes the certificate's word for every precision from 25
    // bits up and reruns only below it; here each of those is rerun, up to
    // long double's own, as the check of the proof.
    for (int p = long_double_precision(); p >= 25; --p) {
        EXPECT_TRUE(replay::same_moves(*run_at_precision(start, p), normal)) << p << " bits";
    }
}

TEST(BoundaryUlps, IsTheExactDistanceToTheNearestChangeOfTheText)
{
    struct boundary_case {
        double value;
        const char* ulps;
    };
    const boundary_case cases[] = {
        {1.0, "22517998.1"}, // 0.5e-8 / 2^-52 = 22517998.136...
        {-1.0, "22517998.1"},
        {-0x1.e611dad98eb7fp-13, "41180377600.3"}, // the built-in start's x
        {1e-9, "4835703278458517.0"},              // nearer the sign's change at 0 than 0.5e-8
        {0x1p-30, "4503599627370496.0"},
        {0.0, "0.0"}, // any negative number prints "-0.00000000"
        {5e-324, "1.0"},
        {1e20, "0.0"}, // every neighbour prints differently
    };
    for (const boundary_case& c : cases) {
        EXPECT_EQ(boundary_ulps(c.value), c.ulps) << c.value;
    }
}

} // namespace
} // namespace margins_tests
