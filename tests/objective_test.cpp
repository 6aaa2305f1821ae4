#include "objective.hpp"

#include <cfloat>

#include <gtest/gtest.h>

namespace {

// Exact comparison of long doubles. Values are shown as double differences so
// that the message does not depend on the library streaming long double, which
// it cannot when long double is not the platform's native format.
testing::AssertionResult same_value(long double got, long double want)
{
    // These values are exact: equality to the last bit is what is tested.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
    if (got == want) {
        return testing::AssertionSuccess();
    }
#pragma GCC diagnostic pop
    return testing::AssertionFailure() << "got " << static_cast<double>(got) << ", want " << static_cast<double>(want)
                                       << ", difference " << static_cast<double>(got - want);
}

struct exact_case {
    double x, y, z;
    long double value;
};

TEST(Objective, ExactValuesAtSmallIntegerPoints)
{
    const exact_case cases[] = {
        {0,  0,  0,  0.0L }, // the unique minimum
        {1,  0,  0,  1.0L },
        {0,  1,  0,  1.0L },
        {0,  0,  1,  2.0L },
        {1,  1,  0,  1.0L },
        {2,  1,  0,  3.0L },
        {1,  -1, 0,  3.0L }, // the cross term changes sign with one coordinate
        {-3, 2,  -1, 21.0L},
    };
    for (const exact_case& c : cases) {
        EXPECT_TRUE(same_value(objective(c.x, c.y, c.z), c.value))
            << "at (" << c.x << ", " << c.y << ", " << c.z << ")";
    }
}

TEST(Objective, IsEvenInThePairXYAndInZ)
{
    const double points[][3] = {
        {-0.2,      0.3,     0.2                },
        {0.1,       0.7,     -0.3               },
        {1e-3,      -2.5e-4, 3.81966011250105e-4},
        {0.0,       0.0,     3.81966011250105e-4}, // the probe at the origin ties on this
        {12345.678, -0.001,  1e10               },
    };
    for (const auto& p : points) {
        const long double f = objective(p[0], p[1], p[2]);
        EXPECT_TRUE(same_value(objective(-p[0], -p[1], p[2]), f))
            << "(x, y) -> (-x, -y) at " << p[0] << ", " << p[1] << ", " << p[2];
        EXPECT_TRUE(same_value(objective(p[0], p[1], -p[2]), f))
            << "z -> -z at " << p[0] << ", " << p[1] << ", " << p[2];
    }
}

TEST(Objective, StartPointValueIsNearPointTwoSeven)
{
    EXPECT_NEAR(static_cast<double>(objective(-0.2, 0.3, 0.2)), 0.27, 1e-15);
}

TEST(Objective, KeepsTermsThatDoubleWouldRoundAway)
{
    if (LDBL_MANT_DIG < 61) {
        GTEST_SKIP() << "long double has " << LDBL_MANT_DIG << " significand bits here; these values need 61";
    }
    const double near_one = 1.0 + 0x1p-30; // its square needs 61 bits
    // First: 2z^2 = 2^-55 is below half an ulp of 1 in double. Second: with
    // x = y, x^2 + y^2 - xy keeps the 2^-60 of each square.
    const exact_case cases[] = {
        {1.0,      0.0,      0x1p-28, 1.0L + 0x1p-55L           },
        {near_one, near_one, 0.0,     1.0L + 0x1p-29L + 0x1p-60L},
    };
    for (const exact_case& c : cases) {
        const long double f = objective(c.x, c.y, c.z);
        EXPECT_TRUE(same_value(f, c.value)) << "at (" << c.x << ", " << c.y << ", " << c.z << ")";
        EXPECT_FALSE(same_value(static_cast<long double>(static_cast<double>(f)), f))
            << "the case should not fit a double";
    }
}

} // namespace
