#include <find_minimum/objective.hpp>

#include <cfloat>

#include <gtest/gtest.h>

namespace objective_tests {
namespace {

using minimiser::objective;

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
        {0, 0, 0, 0.0L}, // the unique minimum
        {1, 0, 0, 1.0L},    {0, 1, 0, 1.0L}, {0, 0, 1, 2.0L},
        {1, 1, 0, 1.0L},    {2, 1, 0, 3.0L}, {1, -1, 0, 3.0L}, // the cross term changes sign with one coordinate
        {-3, 2, -1, 21.0L},
    };
    for (const exact_case& c : cases) {
        EXPECT_TRUE(same_value(objective(c.x, c.y, c.z), c.value))
            << "at (" << c.x << ", " << c.y << ", " << c.z << ")";
    }
}

TEST(Objective, IsEvenInThePairXYAndInZ)
{
    const double points[][3] = {
        {-0.2, 0.3, 0.2},
        {0.1, 0.7, -0.3},
        {1e-3, -2.5e-4, 3.81966011250105e-4},
        {0.0, 0.0, 3.81966011250105e-4}, // the probe at the origin ties on this
        {12345.678, -0.001, 1e10},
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

// Every term is widened before it is rounded: where long double is wider
// than double these values keep a 2^-55 and a 2^-60 that double arithmetic
// would lose; where long double is double they are lost, as they must be.
TEST(Objective, RoundsEachTermInLongDoubleNotDouble)
{
    const double near_one = 1.0 + 0x1p-30; // its square needs 61 bits
    const bool wide = LDBL_MANT_DIG >= 61;
    // First: 2z^2 = 2^-55 is below half an ulp of 1 in double. Second: with
    // x = y, x^2 + y^2 - xy keeps the 2^-60 of each square.
    const exact_case cases[] = {
        {1.0, 0.0, 0x1p-28, wide ? 1.0L + 0x1p-55L : 1.0L},
        {near_one, near_one, 0.0, wide ? 1.0L + 0x1p-29L + 0x1p-60L : 1.0L + 0x1p-29L},
    };
    for (const exact_case& c : cases) {
        EXPECT_TRUE(same_value(objective(c.x, c.y, c.z), c.value))
            << "at (" << c.x << ", " << c.y << ", " << c.z << "), long double of " << LDBL_MANT_DIG << " bits";
    }
}

// The value in each long double format at points where regrouping the sums,
// or fusing a multiply and the add that follows it, changes the last bit:
// between them the rows catch every regrouping of the three sums in every
// format, and the fused multiply-adds a compiler makes of the sequence when
// long double is double. The values were measured on every target and agree
// with the correctly rounded sequence in the IEEE formats.
//
// IBM double-double has no hardware addition: a + b is a call of libgcc's
// __gcc_qadd, and which operand a compiler passes first is its own choice,
// addition by addition (measured: both pass x^2 before y^2 and subtract
// with __gcc_qsub(sum, xy); g++ -O1 and above pass 2z^2 before the sum,
// clang and g++ -O0 the sum first; check/prediction.hpp numbers the
// orders). That routine
// rounds its intermediate sums in an order that depends on which operand
// comes first, so it is not commutative bit for bit: at (-0.6, -0.6, 7e-4)
// the two orders differ in the last bit of the low double. Both are what the
// objective means, so that row accepts either; the other rows come out the
// same in both orders, and (12.5, 12.5, 1e-5) alone tells every one of the
// 112 ordered regroupings of the four terms from the objective's, whichever
// order each addition takes. (No compiler fuses the calls themselves.)
struct double_double {
    double hi, lo; // non-overlapping, so hi + lo is exact
};

struct format_case {
    double x, y, z;
    long double binary64;    // long double = double
    long double x87;         // 64-bit significand
    long double binary128;   // IEEE quadruple
    double_double ibm;       // IBM double-double, each addition's operands in g++'s order
    double_double ibm_other; // the same in clang++'s order
};

testing::AssertionResult in_this_format(long double got, const format_case& c)
{
#if LDBL_MANT_DIG == 53
    return same_value(got, c.binary64);
#elif LDBL_MANT_DIG == 64
    return same_value(got, c.x87);
#elif LDBL_MANT_DIG == 113
    return same_value(got, c.binary128);
#elif LDBL_MANT_DIG == 106
    const auto value = [](double_double v) { return static_cast<long double>(v.hi) + static_cast<long double>(v.lo); };
    const testing::AssertionResult first = same_value(got, value(c.ibm));
    return first ? first : same_value(got, value(c.ibm_other));
#else
#error "a long double format these rows were not measured in"
#endif
}

TEST(Objective, KeepsItsOrderOfOperationsInEveryFormat)
{
    const format_case cases[] = {
        {-0.6,
         -0.6,
         7e-4,
         0x1.70a418ce83056p-2L,
         0xb.8520c674182a86ap-5L,
         0x1.70a418ce830550d6669f1b63b3b8p-2L,
         {0x1.70a418ce83055p-2, 0x1.accd3e36c766p-59},
         {0x1.70a418ce83055p-2, 0x1.accd3e36c768p-59}},
        {12.5,
         12.5,
         1e-5,
         0x1.3880000001b7cp+7L,
         0x9.c40000000dbe6fep+4L,
         0x1.3880000001b7cdfd9d7bdbbfbe4ep+7L,
         {0x1.3880000001b7dp+7, -0x1.013142122020cp-48},
         {0x1.3880000001b7dp+7, -0x1.013142122020cp-48}},
        {0.1,
         0.5,
         0.7,
         0x1.30a3d70a3d709p+0L,
         0x9.851eb851eb84d61p-3L,
         0x1.30a3d70a3d709ac28f5c28f5c2a4p+0L,
         {0x1.30a3d70a3d70ap+0, -0x1.4f5c28f5c28f6p-54},
         {0x1.30a3d70a3d70ap+0, -0x1.4f5c28f5c28f6p-54}},
    };
    for (const format_case& c : cases) {
        EXPECT_TRUE(in_this_format(objective(c.x, c.y, c.z), c))
            << "at (" << c.x << ", " << c.y << ", " << c.z << "), long double of " << LDBL_MANT_DIG << " bits";
    }
}

} // namespace
} // namespace objective_tests
