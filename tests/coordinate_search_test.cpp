#include "coordinate_search.hpp"
#include "objective.hpp"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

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
