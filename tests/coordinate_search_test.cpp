#include <find_minimum/coordinate_search.hpp>
#include <find_minimum/find_minimum.hpp>
#include <find_minimum/objective.hpp>

#include "bits.hpp"
#include "x87_precision.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace minimiser;

// Counts its calls through a pointer, since the search takes it by value.
struct counting_objective {
    std::uint64_t* calls;
    long double operator()(double x, double y, double z) const
    {
        ++*calls;
        return objective(x, y, z);
    }
};

// Records every point it is called at.
struct recording_objective {
    std::vector<search_point>* calls;
    long double operator()(double x, double y, double z) const
    {
        calls->push_back({x, y, z});
        return objective(x, y, z);
    }
};

std::string fixed8(double v)
{
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%.8f", v);
    return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string("(unprintable)");
}

using testing_support::bits;

TEST(CoordinateSearch, FromTheBuiltInStartMovesExactlyAsKnown)
{
    std::uint64_t calls = 0;
    const search_result r = coordinate_search(counting_objective{&calls}, {-0.2, 0.3, 0.2});

    const sweep_moves expected[] = {
        {-524, -1047, 393},
        {0,    196,   98 },
        {0,    49,    24 },
        {0,    12,    6  },
        {0,    3,     2  },
        {0,    1,     0  },
    };
    for (std::size_t i = 0; i < r.moves.size(); ++i) {
        const sweep_moves want = i < std::size(expected) ? expected[i] : sweep_moves{0, 0, 0};
        const sweep_moves& got = r.moves[i];
        EXPECT_TRUE(got.z == want.z && got.y == want.y && got.x == want.x)
            << "sweep " << i + 1 << ": moved " << got.z << ", " << got.y << ", " << got.x << "; expected " << want.z
            << ", " << want.y << ", " << want.x;
    }
    EXPECT_EQ(total_steps(r), 2355);
    EXPECT_EQ(r.evaluations, 16710u);
    EXPECT_EQ(calls, r.evaluations);
    EXPECT_EQ(fixed8(r.point.x), "-0.00023178");
    EXPECT_EQ(fixed8(r.point.y), "-0.00022528");
    EXPECT_EQ(fixed8(r.point.z), "-0.00015019");
}

// The exact point the search returns, bit for bit. Every long double wider
// than double (x87's 80 bits, IBM double-double, IEEE binary128) gives the
// same point; long double = double gives another, a few ulps away, that
// prints the same. A change to the bits of g, or to how the walk rounds a
// coordinate, moves these; a change that touches only the probes need not
// (the probes choose a direction, and a probe a bit away chooses the same),
// and the probe points pinned below catch that.
struct pinned_run {
    search_point start;
    search_point wide;   // long double wider than double
    search_point narrow; // long double = double
};

const pinned_run pinned_runs[] = {
    {{-0.2, 0.3, 0.2},
     {-0x1.e611dad98eb7fp-13, -0x1.d874e0ff6497fp-13, -0x1.3af895ff8d9e2p-13},
     {-0x1.e611dad98eb8p-13, -0x1.d874e0ff6498p-13, -0x1.3af895ff8d9ep-13}},
    {{1.0, 1.0, 1.0},
     {0x1.b39f3b59c19f7p-17, 0x1.b39f3b59c19f7p-17, 0x1.b39f3b59c19f7p-17},
     {0x1.b39f3b59c1ap-17, 0x1.b39f3b59c1ap-17, 0x1.b39f3b59c1ap-17}      },
    {{0.5, -0.25, 2.0},
     {0x1.b39f3b39033eep-18, 0x1.89b6bb7f68b7fp-13, 0x1.b39f3b6a20cfcp-16},
     {0x1.b39f3b39034p-18, 0x1.89b6bb7f68b8p-13, 0x1.b39f3b6a20dp-16}     },
};

TEST(CoordinateSearch, ReturnsThePinnedPointInEveryFormat)
{
    const bool wide = LDBL_MANT_DIG > DBL_MANT_DIG;
    for (const pinned_run& run : pinned_runs) {
        const search_point& want = wide ? run.wide : run.narrow;
        SCOPED_TRACE(testing::Message() << "from (" << run.start.x << ", " << run.start.y << ", " << run.start.z
                                        << "), long double of " << LDBL_MANT_DIG << " bits");
        EXPECT_EQ(bits(coordinate_search(objective, run.start).point), bits(want));
    }
}

// The probes of the line search along z in sweep 2 from the built-in start,
// the objective's calls 3,941 and 3,942: the first probes whose bits depend
// on the step being the extended product 0.001 * g. Formed as the double
// product 0.001 * g instead, they move by an ulp in every format wider than
// double, while the returned point stays as pinned above.
TEST(CoordinateSearch, ProbesOneExtendedStepEitherSide)
{
    std::vector<search_point> calls;
    coordinate_search(recording_objective{&calls}, {-0.2, 0.3, 0.2});
    ASSERT_GE(calls.size(), 3942u);
    const search_point& above = calls[3940];
    const search_point& below = calls[3941];
    const bool wide = LDBL_MANT_DIG > DBL_MANT_DIG;
    const search_point want_above = {-0x1.98ad5f2919f1cp-5, -0x1.99440cf72ca55p-4,
                                     wide ? 0x1.e611dad98eb7fp-13 : 0x1.e611dad98eb8p-13};
    const search_point want_below = {-0x1.98ad5f2919f1cp-5, -0x1.99440cf72ca55p-4,
                                     wide ? -0x1.1700c1b62a7d1p-11 : -0x1.1700c1b62a7dp-11};
    EXPECT_EQ(bits(above), bits(want_above));
    EXPECT_EQ(bits(below), bits(want_below));
}

#if defined(__x86_64__) && LDBL_MANT_DIG == 64
// x86-64's long double is computed by the x87 unit, whose control word can
// round every result to 53 bits: the state that Windows programs built with
// MSVC's runtime run in (MinGW's CRT_fp8.o sets it too). Then the objective
// is the same sequence rounded to double at every operation, and its bits
// change; the search's decisions do not, so the moves, the evaluations and
// the line stay exactly as they are. The returned point is one of the two
// pinned ones: the wide one where the compiler has formed the step
// 0.001 * g at compile time, in the 80-bit format (an optimised build), the
// narrow one where the product is formed at run time under the control word
// (at -O0).
// The objective's sequence with every operation rounded to double.
double objective_in_double(double x, double y, double z)
{
    const double sum = x * x + y * y;
    return (sum + (2.0 * z) * z) - x * y;
}

using testing_support::x87_precision;

TEST(CoordinateSearch, UnderFiftyThreeBitX87PrecisionTheLineAndTheMovesAreUnchanged)
{
    const search_result full = coordinate_search(objective, pinned_runs[0].start);
    testing::internal::CaptureStdout();
    find_minimum(pinned_runs[0].start.x, pinned_runs[0].start.y, pinned_runs[0].start.z);
    const std::string full_line = testing::internal::GetCapturedStdout();

    const x87_precision double_precision(0x2u); // precision control 10: 53 bits
    ASSERT_EQ(x87_precision::control_word() & 0x300u, 0x200u);

    // What changes: the objective's own bits, to the double sequence's. The
    // inputs are volatile so that no value is worked out at compile time.
    const volatile double points[][3] = {
        {-0.6, -0.6, 7e-4},
        {12.5, 12.5, 1e-5},
        {0.1,  0.5,  0.7 },
    };
    for (const auto& p : points) {
        const long double value = objective(p[0], p[1], p[2]);
        EXPECT_EQ(bits(static_cast<double>(value)), bits(objective_in_double(p[0], p[1], p[2])));
        EXPECT_EQ(value, static_cast<long double>(static_cast<double>(value))) << "rounded to 53 bits";
    }

    // What does not.
    const search_result r = coordinate_search(objective, pinned_runs[0].start);
    EXPECT_EQ(r.evaluations, full.evaluations);
    for (std::size_t i = 0; i < r.moves.size(); ++i) {
        EXPECT_TRUE(r.moves[i].z == full.moves[i].z && r.moves[i].y == full.moves[i].y &&
                    r.moves[i].x == full.moves[i].x)
            << "sweep " << i + 1;
    }
    const std::string point = bits(r.point);
    EXPECT_TRUE(point == bits(pinned_runs[0].wide) || point == bits(pinned_runs[0].narrow)) << point;
    testing::internal::CaptureStdout();
    find_minimum(pinned_runs[0].start.x, pinned_runs[0].start.y, pinned_runs[0].start.z);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), full_line);
}
#endif

// A step limit the run never needs changes nothing, even one met exactly: it
// is reached only when the search finds a step it may not take. Then the
// search stops there, mid-walk, after exactly that many steps.
TEST(CoordinateSearch, StepLimitStopsAtExactlyThatManyStepsAndOnlyWhenNeeded)
{
    double z_after_524 = 0.0; // where the first line search, along z, ends
    const auto first_z = [&z_after_524](const line_search_event& e) {
        if (e.sweep == 1 && e.along == axis::z) {
            z_after_524 = e.point.z;
        }
    };
    const search_result full = coordinate_search(objective, built_in_start, first_z);
    ASSERT_EQ(full.moves[0].z, -524);
    const auto needed = static_cast<std::uint64_t>(total_steps(full));
    ASSERT_EQ(needed, 2355u);

    struct limit_case {
        std::uint64_t limit;
        bool reached;
        std::uint64_t evaluations; // 0: as the full run's
        search_point point;        // where it stops, if reached
    };
    const limit_case cases[] = {
        {no_step_limit, false, 0,    {}                      },
        {needed,        false, 0,    {}                      },
 // z's first attempt already lowers the objective: two probes, one attempt.
        {0,             true,  4,    built_in_start          },
 // z walks its 524 steps and stops by itself; y's first step is refused.
        {524,           true,  1056, {-0.2, 0.3, z_after_524}},
        {needed - 1,    true,  0,    {}                      },
    };
    for (const limit_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit);
        std::uint64_t calls = 0;
        const search_result r = coordinate_search(counting_objective{&calls}, built_in_start, no_observer{}, c.limit);
        EXPECT_EQ(r.limit_reached, c.reached);
        EXPECT_EQ(r.evaluations, calls);
        EXPECT_EQ(static_cast<std::uint64_t>(total_steps(r)), std::min(c.limit, needed));
        if (!c.reached) {
            EXPECT_EQ(bits(r.point), bits(full.point));
            EXPECT_EQ(r.evaluations, full.evaluations);
        } else if (c.evaluations != 0) {
            EXPECT_EQ(r.evaluations, c.evaluations);
            EXPECT_EQ(bits(r.point), bits(c.point));
        }
    }

    // Unbounded, this start would walk y for some 10^12 steps, in every format.
    const search_result far = minimise({1e9, 0.0, 0.0}, 1000000);
    EXPECT_TRUE(far.limit_reached);
    EXPECT_EQ(total_steps(far), 1000000);
    EXPECT_EQ(far.moves[0].y, 1000000);
    EXPECT_EQ(far.point.x, 1e9);
}

// Every sweep still runs when nothing can move: 1000 sweeps of three line
// searches, each two probes and one failed attempt.
TEST(CoordinateSearch, StationaryStartsCostTwelveThousandEvaluationsAndStayPut)
{
    const search_point starts[] = {
        {0.0,  0.0,  0.0}, // the minimum: every probe ties
        {1e20, 5e19, 0.0}, // the step is below half an ulp of x and y, and 2z^2 is lost against x^2
    };
    for (const search_point& s : starts) {
        SCOPED_TRACE(testing::Message() << "start (" << s.x << ", " << s.y << ", " << s.z << ")");
        std::uint64_t calls = 0;
        const search_result r = coordinate_search(counting_objective{&calls}, s);
        EXPECT_EQ(calls, 12000u);
        EXPECT_EQ(r.evaluations, 12000u);
        EXPECT_EQ(total_steps(r), 0);
        EXPECT_EQ(r.point.x, s.x);
        EXPECT_EQ(r.point.y, s.y);
        EXPECT_EQ(r.point.z, s.z);
    }
}

TEST(CoordinateSearch, FlatObjectiveNeverMoves)
{
    std::uint64_t calls = 0;
    const auto flat = [&calls](double, double, double) {
        ++calls;
        return 1.0L;
    };
    const search_result r = coordinate_search(flat, {0.5, -0.25, 2.0});
    EXPECT_EQ(calls, 12000u);
    EXPECT_EQ(total_steps(r), 0);
    EXPECT_EQ(r.point.x, 0.5);
    EXPECT_EQ(r.point.y, -0.25);
    EXPECT_EQ(r.point.z, 2.0);
}

TEST(CoordinateSearch, ProbeTieAtTheOriginWalksTowardMinusOne)
{
    std::vector<search_point> calls;
    coordinate_search(recording_objective{&calls}, {0.0, 0.0, 0.0});
    ASSERT_GE(calls.size(), 4u);
    const double h = calls[0].z;
    EXPECT_GT(h, 0.0);
    EXPECT_EQ(calls[1].z, -h);  // F+ first, then F-
    EXPECT_EQ(calls[2].z, 0.0); // the walk starts at the current value
    EXPECT_EQ(calls[3].z, -h);  // and tries the -1 direction
}

// The first line search from the built-in start: z walks down 524 steps with
// x and y held, re-evaluating the current point on every attempt.
TEST(CoordinateSearch, WalkEvaluatesEachAttemptAfresh)
{
    std::vector<search_point> calls;
    coordinate_search(recording_objective{&calls}, {-0.2, 0.3, 0.2});
    const std::size_t first_line_search = 2 + 2 * (524 + 1);
    ASSERT_GE(calls.size(), first_line_search);

    for (std::size_t i = 0; i < first_line_search; ++i) {
        ASSERT_EQ(calls[i].x, -0.2) << "call " << i;
        ASSERT_EQ(calls[i].y, 0.3) << "call " << i;
    }
    EXPECT_GT(calls[0].z, 0.2);
    EXPECT_LT(calls[1].z, 0.2);
    for (std::size_t k = 0; k < 525; ++k) {
        const search_point& here = calls[2 + 2 * k];
        const search_point& next = calls[3 + 2 * k];
        ASSERT_LT(next.z, here.z) << "attempt " << k;
        if (k > 0) {
            ASSERT_EQ(here.z, calls[1 + 2 * k].z) << "attempt " << k << " starts where the last step went";
        }
    }
    // The 525th attempt fails, so y's line search starts from the 524th step.
    EXPECT_EQ(calls[first_line_search].z, calls[first_line_search - 2].z);
    EXPECT_GT(calls[first_line_search].y, 0.3);
}

} // namespace
