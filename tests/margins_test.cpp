#include "margins.hpp"
#include <find_minimum/objective.hpp>

#include <cfloat>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace minimiser;
using namespace minimiser::margins;

exact::binary exact_integer(std::int64_t v)
{
    return exact::binary::from_double(static_cast<double>(v));
}

TEST(ExactArithmetic, RoundsToNearestWithTiesToEven)
{
    struct rounding_case {
        std::int64_t value;
        int precision;
        std::int64_t rounded;
    };
    const rounding_case cases[] = {
        {5,   2, 4  }, // 101: a tie, to the even 100
        {7,   2, 8  }, // 111: up, carrying into a new bit
        {11,  3, 12 }, // 1011: a tie, to the even 1100
        {9,   3, 8  }, // 1001: a tie, to the even 1000
        {19,  3, 20 }, // 10011: above the tie
        {-11, 3, -12}, // symmetric in sign
        {6,   2, 6  }, // already fits
    };
    for (const rounding_case& c : cases) {
        EXPECT_TRUE(exact::round_to(exact_integer(c.value), c.precision) == exact_integer(c.rounded))
            << c.value << " to " << c.precision << " bits";
    }
    // Sums far apart keep the rounding of the exact sum: 1 + 2^-300 rounds to
    // 1, and 1 - 2^-300 at 53 bits rounds to 1, not below it.
    const exact::binary one = exact_integer(1);
    const exact::binary tiny = exact::binary::from_double(0x1p-300);
    EXPECT_TRUE(exact::round_to(one + tiny, 53) == one);
    EXPECT_TRUE(exact::round_to(one - tiny, 53) == one);
    EXPECT_TRUE(one - tiny < one);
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

// Where long double is an IEEE format, rounding each operation to its
// precision must reproduce the objective bit for bit: the emulation and the
// objective's order of operations check each other. IBM double-double is not
// a fixed-precision format, so no precision reproduces it; there the
// objective must stay within the forward error bound that the certificate
// assumes for it.
TEST(RoundingObjective, ReproducesTheObjectiveInThisFormat)
{
    const search_point points[] = {
        {0.37,     0.37,      7e-4    },
        {0.9,      0.9,       1e-5    },
        {0.1,      0.5,       0.7     },
        {-0.2,     0.3,       0.2     },
        {1e20,     5e19,      1e-3    },
        {3.0e-100, -1.5e-100, 2.0e-101},
    };
    for (const search_point& p : points) {
        const exact::binary got = exactly(objective(p.x, p.y, p.z));
        if (LDBL_MANT_DIG != 106) {
            EXPECT_TRUE(got == rounding_objective{LDBL_MANT_DIG}(p.x, p.y, p.z))
                << "at (" << p.x << ", " << p.y << ", " << p.z << ")";
            continue;
        }
        // Against the 113-bit sequence, whose own error is far smaller.
        const long double bound =
            forward_error_bound(p, long_double_unit_roundoff()) + forward_error_bound(p, 0x1p-113L);
        exact::binary error = got - rounding_objective{113}(p.x, p.y, p.z);
        error.negative = false;
        EXPECT_TRUE(compare(error, exactly(bound)) <= 0) << "at (" << p.x << ", " << p.y << ", " << p.z << ")";
    }
}

// A pair a relative 2^-20 apart at unit scale: the bound 2 gamma_4(2^-p)
// reaches across the gap from p = 23 down, and no longer at p = 24.
TEST(Certificate, ProvesADecisionExactlyWhenTheBoundsAreApart)
{
    const comparison c{1, axis::x, comparison_kind::walk, 1, 1.0L + 0x1p-20L, 1.0L, 1.0L, 1.0L};
    EXPECT_TRUE(proven_at(c, 24));
    EXPECT_FALSE(proven_at(c, 23));
    const comparison swapped{1, axis::x, comparison_kind::probe, 0, 1.0L, 1.0L + 0x1p-20L, 1.0L, 1.0L};
    EXPECT_TRUE(proven_at(swapped, 24));
    EXPECT_FALSE(proven_at(swapped, 23));

    const comparison tie{1, axis::z, comparison_kind::probe, 0, 2.0L, 2.0L, 2.0L, 2.0L};
    EXPECT_FALSE(proven_at(tie, 200));
    // Ties are left out: the least certified precision is the closer pair's.
    EXPECT_EQ(least_certified_precision({c, tie}), 24);
}

TEST(Margins, FromTheOriginEveryProbeIsATieAndLeftOutOfTheMargin)
{
    const report r = analyse({0.0, 0.0, 0.0});
    // Per line search one probe and one failed walk attempt, 3000 of each.
    EXPECT_EQ(r.comparisons, 6000u);
    EXPECT_EQ(r.ties, 3000u);
    ASSERT_TRUE(r.closest.has_value());
    EXPECT_EQ(r.closest->kind, comparison_kind::walk);
    // f(0) = 0 against f(-h) > 0: the whole of the larger value.
    EXPECT_EQ(static_cast<double>(r.min_relative_margin), 1.0);
}

class MarginsFromTheBuiltInStart : public testing::Test {
protected:
    static void SetUpTestSuite() { built_in = new report(analyse({-0.2, 0.3, 0.2})); }
    static void TearDownTestSuite()
    {
        delete built_in;
        built_in = nullptr;
    }
    static const report* built_in;
};
const report* MarginsFromTheBuiltInStart::built_in = nullptr;

TEST_F(MarginsFromTheBuiltInStart, CountsEveryComparison)
{
    // 16,710 evaluations: 3000 probes of 2, and 2 per walk attempt.
    EXPECT_EQ(built_in->comparisons, 3000u + (16710u - 6000u) / 2);
    EXPECT_EQ(built_in->ties, 0u);
}

TEST_F(MarginsFromTheBuiltInStart, ObservedPrecisionIsTheEdge)
{
    const search_point start{-0.2, 0.3, 0.2};
    const search_result normal = coordinate_search(objective, start);
    const int p = built_in->least_observed;
    ASSERT_GT(p, 1);
    EXPECT_TRUE(same_run(run_at_precision(start, p), normal)) << "at " << p << " bits";
    EXPECT_FALSE(same_run(run_at_precision(start, p - 1), normal)) << "at " << p - 1 << " bits";
    ASSERT_TRUE(built_in->least_certified.has_value());
    // A proof cannot need less than what the run shows it needs.
    EXPECT_GE(*built_in->least_certified, p);
}

TEST(BoundaryUlps, IsTheExactDistanceToTheNextChangeOfTheRendering)
{
    struct boundary_case {
        double value;
        const char* ulps;
    };
    const boundary_case cases[] = {
        {1.0,                    "22517998.1"         }, // 0.5e-8 / 2^-52 = 22517998.136...
        {-1.0,                   "22517998.1"         },
        {-0x1.e611dad98eb7fp-13, "41180377600.3"      }, // the built-in start's x
        {0x1p-30,                "19674916764922087.4"}, // (0.5e-8 - 2^-30) / 2^-82
        {1e20,                   "0.0"                }, // every neighbour prints differently
    };
    for (const boundary_case& c : cases) {
        EXPECT_EQ(boundary_ulps(c.value), c.ulps) << c.value;
    }
}

} // namespace
