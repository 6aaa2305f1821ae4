#include <find_minimum/coordinate_search.hpp>
#include <find_minimum/find_minimum.hpp>
#include <find_minimum/objective.hpp>
#include <find_minimum/replay.hpp>
#include <find_minimum/report.hpp>

#include "bits.hpp"
#include "x87_precision.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace coordinate_search_tests {
namespace {

using namespace minimiser;
using testing_support::bits;

// Counts its calls through a pointer, since the search takes it by value.
struct counting_objective {
    std::uint64_t* calls;
    long double operator()(double x, double y, double z) const
    {
        ++*calls;
        return objective(x, y, z);
    }
};

// What the search's events say, kept.
struct recorded {
    std::vector<line_search_event> lines;
    std::vector<comparison_event<long double>> comparisons;
};

struct recorder {
    recorded* out;
    void operator()(const line_search_event& e) const { out->lines.push_back(e); }
    void operator()(const comparison_event<long double>& e) const { out->comparisons.push_back(e); }
};

// The signed steps of each sweep's line searches, in the order z, y, x.
struct sweep_moves {
    std::int64_t z, y, x;
};

std::vector<sweep_moves> moves_of(const recorded& r)
{
    std::vector<sweep_moves> moves(sweeps, sweep_moves{0, 0, 0});
    for (const line_search_event& e : r.lines) {
        const auto steps = static_cast<std::int64_t>(e.steps) * e.direction;
        sweep_moves& m = moves[static_cast<std::size_t>(e.sweep - 1)];
        (e.along == axis::z ? m.z : e.along == axis::y ? m.y : m.x) = steps;
    }
    return moves;
}

std::string fixed8(double v)
{
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%.8f", v);
    return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string("(unprintable)");
}

bool same_value(long double a, long double b)
{
    return !(a < b) && !(a > b);
}

TEST(CoordinateSearch, FromTheBuiltInStartMovesExactlyAsKnown)
{
    std::uint64_t calls = 0;
    recorded events;
    const search_result<long double> r =
        coordinate_search(counting_objective{&calls}, built_in_start, recorder{&events});

    // clang-format off
    const sweep_moves expected[] = {
        {-524, -1047, 393},
        {   0,   196,  98},
        {   0,    49,  24},
        {   0,    12,   6},
        {   0,     3,   2},
        {   0,     1,   0},
    };
    // clang-format on
    const std::vector<sweep_moves> moves = moves_of(events);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const sweep_moves want = i < std::size(expected) ? expected[i] : sweep_moves{0, 0, 0};
        const sweep_moves& got = moves[i];
        EXPECT_TRUE(got.z == want.z && got.y == want.y && got.x == want.x)
            << "sweep " << i + 1 << ": moved " << got.z << ", " << got.y << ", " << got.x << "; expected " << want.z
            << ", " << want.y << ", " << want.x;
    }
    EXPECT_EQ(events.lines.size(), 3u * sweeps);
    EXPECT_EQ(r.status, search_status::complete);
    EXPECT_EQ(r.steps, 2355u);
    // The count of calls is the contract: every one happens, whatever a
    // compiler shares of a pure objective's work.
    EXPECT_EQ(calls, 16710u);
    EXPECT_EQ(r.evaluations, calls);
    // One comparison per probe and per walk attempt.
    EXPECT_EQ(events.comparisons.size(), (16710u - 2 * 3000u) / 2 + 3000u);
    EXPECT_EQ(fixed8(r.point.x), "-0.00023178");
    EXPECT_EQ(fixed8(r.point.y), "-0.00022528");
    EXPECT_EQ(fixed8(r.point.z), "-0.00015019");
    EXPECT_TRUE(same_value(r.value, objective(r.point.x, r.point.y, r.point.z)));
    EXPECT_EQ(r.step_resolves, (axis_flags{true, true, true}));
    // The program's code, through the library's compiled part, is this run.
    EXPECT_EQ(minimise(), r);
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
     {0x1.b39f3b59c1ap-17, 0x1.b39f3b59c1ap-17, 0x1.b39f3b59c1ap-17}},
    {{0.5, -0.25, 2.0},
     {0x1.b39f3b39033eep-18, 0x1.89b6bb7f68b7fp-13, 0x1.b39f3b6a20cfcp-16},
     {0x1.b39f3b39034p-18, 0x1.89b6bb7f68b8p-13, 0x1.b39f3b6a20dp-16}},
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

// The probe of the line search along z in sweep 2 from the built-in start:
// the first whose points depend on the step being the extended product
// 0.001 * g. Formed as the double product 0.001 * g instead, they move by an
// ulp in every format wider than double, while the returned point stays as
// pinned above.
TEST(CoordinateSearch, ProbesOneExtendedStepEitherSide)
{
    recorded events;
    coordinate_search(objective, built_in_start, recorder{&events});
    const comparison_event<long double>* probe = nullptr;
    for (const auto& e : events.comparisons) {
        if (e.sweep == 2 && e.along == axis::z && e.kind == comparison_kind::probe) {
            probe = &e;
        }
    }
    ASSERT_NE(probe, nullptr);
    const bool wide = LDBL_MANT_DIG > DBL_MANT_DIG;
    const search_point want_above = {-0x1.98ad5f2919f1cp-5, -0x1.99440cf72ca55p-4,
                                     wide ? 0x1.e611dad98eb7fp-13 : 0x1.e611dad98eb8p-13};
    const search_point want_below = {-0x1.98ad5f2919f1cp-5, -0x1.99440cf72ca55p-4,
                                     wide ? -0x1.1700c1b62a7d1p-11 : -0x1.1700c1b62a7dp-11};
    EXPECT_EQ(bits(probe->first_at), bits(want_above));
    EXPECT_EQ(bits(probe->second_at), bits(want_below));
    // The values compared are the objective's at those points.
    EXPECT_TRUE(same_value(probe->first, objective(want_above.x, want_above.y, want_above.z)));
    EXPECT_TRUE(same_value(probe->second, objective(want_below.x, want_below.y, want_below.z)));
}

#if defined(__x86_64__) && LDBL_MANT_DIG == 64
// x86-64's long double is computed by the x87 unit, whose control word can
// round every result to 53 bits: the state that Windows programs built with
// MSVC's runtime run in (MinGW's CRT_fp8.o sets it too). Then the objective
// is the same sequence rounded to double at every operation, and its bits
// change; the search's decisions do not from this start, so the moves, the
// evaluations and the line stay exactly as they are. The returned point is
// one of the two pinned ones: the wide one where the compiler has formed the
// step 0.001 * g at compile time, in the 80-bit format (an optimised build),
// the narrow one where the product is formed at run time under the control
// word (at -O0).
using testing_support::x87_precision;

TEST(CoordinateSearch, UnderFiftyThreeBitX87PrecisionTheLineAndTheMovesAreUnchanged)
{
    recorded full_events;
    const auto full = coordinate_search(objective, pinned_runs[0].start, recorder{&full_events});
    testing::internal::CaptureStdout();
    find_minimum(pinned_runs[0].start.x, pinned_runs[0].start.y, pinned_runs[0].start.z);
    const std::string full_line = testing::internal::GetCapturedStdout();

    const x87_precision double_precision(0x2u); // precision control 10: 53 bits
    ASSERT_EQ(x87_precision::control_word() & 0x300u, 0x200u);

    // What changes: the objective's own bits, to the sequence's in double.
    // The inputs are volatile so that no value is worked out at compile time.
    const volatile double points[][3] = {
        {-0.6, -0.6, 7e-4},
        {12.5, 12.5, 1e-5},
        {0.1, 0.5, 0.7},
    };
    for (const auto& p : points) {
        const long double value = objective(p[0], p[1], p[2]);
        const double px = p[0];
        const double py = p[1];
        const double pz = p[2];
        EXPECT_EQ(bits(static_cast<double>(value)), bits(objective_in<double>(px, py, pz)));
        EXPECT_TRUE(same_value(value, static_cast<long double>(static_cast<double>(value)))) << "rounded to 53 bits";
    }

    // What does not.
    recorded events;
    const auto r = coordinate_search(objective, pinned_runs[0].start, recorder{&events});
    EXPECT_EQ(r.evaluations, full.evaluations);
    EXPECT_EQ(r.steps, full.steps);
    EXPECT_EQ(events.lines.size(), full_events.lines.size());
    for (std::size_t i = 0; i < events.lines.size() && i < full_events.lines.size(); ++i) {
        EXPECT_TRUE(events.lines[i].direction == full_events.lines[i].direction &&
                    events.lines[i].steps == full_events.lines[i].steps)
            << "line search " << i + 1;
    }
    const std::string point = bits(r.point);
    EXPECT_TRUE(point == bits(pinned_runs[0].wide) || point == bits(pinned_runs[0].narrow)) << point;
    testing::internal::CaptureStdout();
    find_minimum(pinned_runs[0].start.x, pinned_runs[0].start.y, pinned_runs[0].start.z);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), full_line);

    // From another start a decision does change, and so does the line, in
    // an optimised build (the step formed at compile time, in 80 bits):
    // every format prints z = -0.00019098 here.
#if defined(__OPTIMIZE__)
    const search_point other{0x1.26101a87bcebcp-1, 0x1.1a3ea4dd5b620p-4, 0x1.9085386c8e2b1p-13};
    EXPECT_EQ(report_line(coordinate_search(objective, other).point),
              " The minimum is ( x , y , z ) =  ( 0.00024670 , 0.00015352 , 0.00019098 )\n\r");
#endif
}
#endif

// A step limit the run never needs changes nothing, even one met exactly: it
// is reached only when the search finds a step it may not take. Then the
// search stops there, mid-walk, after exactly that many steps.
TEST(CoordinateSearch, StepLimitStopsAtExactlyThatManyStepsAndOnlyWhenNeeded)
{
    recorded events;
    const auto full = coordinate_search(objective, built_in_start, recorder{&events});
    ASSERT_EQ(events.lines[0].steps, 524u);
    const double z_after_524 = events.lines[0].point.z; // where the first line search, along z, ends
    const std::uint64_t needed = full.steps;
    ASSERT_EQ(needed, 2355u);

    struct limit_case {
        std::uint64_t limit;
        search_status status;
        std::uint64_t evaluations; // 0: as the full run's
        search_point point;        // where it stops, if the limit is reached
    };
    // clang-format off
    const limit_case cases[] = {
        {no_step_limit, search_status::complete,   0,    {}},
        {needed,        search_status::complete,   0,    {}},
        // z's first attempt already lowers the objective: two probes, one attempt.
        {0,             search_status::step_limit, 4,    built_in_start},
        // z walks its 524 steps and stops by itself; y's first step is refused.
        {524,           search_status::step_limit, 1056, {-0.2, 0.3, z_after_524}},
        {needed - 1,    search_status::step_limit, 0,    {}},
    };
    // clang-format on
    for (const limit_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit);
        std::uint64_t calls = 0;
        // A step limit on one's own function, with no observer named.
        const auto r = coordinate_search(counting_objective{&calls}, built_in_start, c.limit);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.evaluations, calls);
        EXPECT_EQ(r.steps, std::min(c.limit, needed));
        EXPECT_TRUE(same_value(r.value, objective(r.point.x, r.point.y, r.point.z)));
        if (c.status == search_status::complete) {
            EXPECT_EQ(bits(r.point), bits(full.point));
            EXPECT_EQ(r.evaluations, full.evaluations);
        } else if (c.evaluations != 0) {
            EXPECT_EQ(r.evaluations, c.evaluations);
            EXPECT_EQ(bits(r.point), bits(c.point));
        }
        EXPECT_EQ(minimise(built_in_start, c.limit), r);
    }

    // Unbounded, this start would walk y for some 10^12 steps, in every
    // format. Only the line searches are kept: a million comparisons would
    // not fit a small board's memory.
    std::vector<line_search_event> far_lines;
    const auto keep_line = [&far_lines](const line_search_event& e) { far_lines.push_back(e); };
    const auto far = coordinate_search(objective, {1e9, 0.0, 0.0}, keep_line, 1000000);
    EXPECT_EQ(far.status, search_status::step_limit);
    EXPECT_EQ(far.steps, 1000000u);
    ASSERT_EQ(far_lines.size(), 2u);
    EXPECT_EQ(far_lines[1].along, axis::y);
    EXPECT_EQ(far_lines[1].steps, 1000000u);
    EXPECT_EQ(far_lines[1].direction, 1);
    EXPECT_EQ(far.point.x, 1e9);
}

// How each search ends, and whether its step can still move each coordinate:
// "could not move" must never read as "converged". A step limit of 3000
// keeps every row cheap: the starts below need no step, but where long
// double resolves more than x87 does, (10^16, 0, 0)'s y walks toward x / 2.
TEST(CoordinateSearch, SaysHowItEndedAndWhereItsStepCannotMove)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const bool resolves_far = LDBL_MANT_DIG > 64; // f's change along y from (10^16, 0, 0) is seen
    struct end_case {
        const char* what;
        search_point start;
        search_status status;
        std::uint64_t steps;
        axis_flags step_resolves;
    };
    // clang-format off
    const end_case cases[] = {
        {"the built-in start", built_in_start, search_status::complete, 2355, {true, true, true}},
        {"the minimum", {0, 0, 0}, search_status::complete, 0, {true, true, true}},
        {"x beyond the step's resolution", {1e16, 0, 0},
         resolves_far ? search_status::step_limit : search_status::complete, resolves_far ? 3000u : 0u,
         {false, true, true}},
        {"x far beyond it, f overflowing where long double is double", {1e300, 0.3, 0.2}, search_status::complete, 0,
         {false, true, true}},
        {"a subnormal x", {5e-324, 0, 0}, search_status::complete, 0, {true, true, true}},
        {"x not a number", {nan, 0.3, 0.2}, search_status::start_not_finite, 0, {false, true, true}},
        {"y infinite", {-0.2, inf, 0.2}, search_status::start_not_finite, 0, {true, false, true}},
        {"z minus infinity", {-0.2, 0.3, -inf}, search_status::start_not_finite, 0, {true, true, false}},
    };
    // clang-format on
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint64_t calls = 0;
        const auto r = coordinate_search(counting_objective{&calls}, c.start, 3000);
        EXPECT_EQ(r.status, c.status) << status_name(r.status);
        EXPECT_EQ(r.steps, c.steps);
        EXPECT_EQ(r.evaluations, calls);
        EXPECT_EQ(r.step_resolves, c.step_resolves);
        if (c.status == search_status::start_not_finite) {
            EXPECT_EQ(calls, 0u);
            EXPECT_EQ(bits(r.point), bits(c.start));
            EXPECT_TRUE(std::isnan(static_cast<double>(r.value)));
            continue;
        }
        if (c.steps == 0) {
            // Every sweep still runs when nothing moves: two probes and one
            // failed attempt per line search.
            EXPECT_EQ(calls, 12000u);
            EXPECT_EQ(bits(r.point), bits(c.start));
        }
        EXPECT_TRUE(same_value(r.value, objective(r.point.x, r.point.y, r.point.z)));
    }
}

// Where a step stops changing a coordinate: from |v| = 2^42 out half a
// unit in the last place (2^-11) exceeds the step (3.8197e-4), so the step
// away from zero rounds back; a double below 2^42 still moves both ways.
// With a flat objective nothing moves, so the flags are the start's own.
TEST(CoordinateSearch, StepResolvesUpTo2To42)
{
    const double edge = 0x1p42;
    const double below = std::nextafter(edge, 0.0);
    const auto flat = [](double, double, double) { return 0.0L; };
    EXPECT_EQ(coordinate_search(flat, {edge, below, -edge}).step_resolves, (axis_flags{false, true, false}));
    EXPECT_EQ(coordinate_search(flat, {-below, 4.39e12, 1e300}).step_resolves, (axis_flags{true, true, false}));
}

// A result is the same outcome as itself, even where it holds NaNs: the
// start that was not finite, and the value never computed.
TEST(CoordinateSearch, AResultEqualsItself)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const search_result<long double> runs[] = {minimise(), minimise({nan, 0.3, 0.2}), minimise({0.1, nan, nan})};
    for (const auto& r : runs) {
        EXPECT_TRUE(r == r);
        EXPECT_FALSE(r != r);
    }
    EXPECT_NE(runs[0], runs[1]);
    EXPECT_NE(runs[1], runs[2]);
    search_result<long double> other_value = runs[0];
    other_value.value = std::numeric_limits<long double>::quiet_NaN();
    EXPECT_NE(runs[0], other_value);
}

// An objective that gives one point two values (IBM double-double's could,
// where a compiler ordered one addition's operands differently in two
// copies) must not make the walk count steps that leave the coordinate
// where it is. This one says less on every call, so every attempt looks
// like descent; at 10^16 no step changes any coordinate.
TEST(CoordinateSearch, NeverCountsAStepThatLeavesItsCoordinate)
{
    long double next_value = 0.0L;
    const auto ever_lower = [&next_value](double, double, double) { return next_value -= 1.0L; };
    const auto r = coordinate_search(ever_lower, {1e16, 1e16, 1e16}, 10);
    EXPECT_EQ(r.status, search_status::complete);
    EXPECT_EQ(r.steps, 0u);
    EXPECT_EQ(r.evaluations, 12000u);
    EXPECT_EQ(r.step_resolves, (axis_flags{false, false, false}));
}

// On every platform the objective has one value at one point, whichever line
// search asks: from this start, where y is at the edge of the step's
// resolution, g++ for ppc64le once gave one point two values (its copies of
// the inline objective ordered a double-double addition's operands
// differently), and the walk along y took a "step" in every sweep.
TEST(CoordinateSearch, GivesEachPointOneValue)
{
    const search_point start{0x1.09406b3bf665bp+43, -0x1.d3a9ae717d47fp+42, 0x1.f7567fa03d5b2p-1};
    struct value_book {
        std::map<std::string, long double>* seen;
        int* conflicts;
        void note(const search_point& at, long double v) const
        {
            const auto [where, fresh] = seen->emplace(bits(at), v);
            if (!fresh && !same_value(where->second, v)) {
                ++*conflicts;
            }
        }
        void operator()(const comparison_event<long double>& e) const
        {
            note(e.first_at, e.first);
            note(e.second_at, e.second);
        }
    };
    std::map<std::string, long double> seen;
    int conflicts = 0;
    const auto r = coordinate_search(objective, start, value_book{&seen, &conflicts});
    EXPECT_EQ(conflicts, 0);
    EXPECT_EQ(r.status, search_status::complete);
    EXPECT_EQ(r.evaluations, 12000u + 2 * r.steps);
    EXPECT_EQ(minimise(start), r);
}

TEST(CoordinateSearch, FlatObjectiveNeverMoves)
{
    std::uint64_t calls = 0;
    const auto flat = [&calls](double, double, double) {
        ++calls;
        return 1.0L;
    };
    const auto r = coordinate_search(flat, {0.5, -0.25, 2.0});
    EXPECT_EQ(calls, 12000u);
    EXPECT_EQ(r.steps, 0u);
    EXPECT_EQ(bits(r.point), bits(search_point{0.5, -0.25, 2.0}));
}

// A callable that cannot be copied is taken as any other, moved in.
TEST(CoordinateSearch, TakesAMoveOnlyObjective)
{
    struct owning_objective {
        std::unique_ptr<int> calls = std::make_unique<int>(0);
        long double operator()(double x, double y, double z) const
        {
            ++*calls;
            return objective(x, y, z);
        }
    };
    const auto r = coordinate_search(owning_objective{}, built_in_start);
    EXPECT_EQ(r.evaluations, 16710u);
    EXPECT_EQ(bits(r.point), bits(minimise().point));
}

TEST(CoordinateSearch, ProbeTieAtTheOriginWalksTowardMinusOne)
{
    recorded events;
    coordinate_search(objective, {0.0, 0.0, 0.0}, recorder{&events});
    ASSERT_GE(events.comparisons.size(), 2u);
    const auto& probe = events.comparisons[0];
    const auto& walk = events.comparisons[1];
    EXPECT_EQ(probe.kind, comparison_kind::probe);
    EXPECT_EQ(probe.along, axis::z);
    const double h = probe.first_at.z;
    EXPECT_GT(h, 0.0);
    EXPECT_EQ(probe.second_at.z, -h); // F+ first, then F-
    EXPECT_TRUE(same_value(probe.first, probe.second));
    EXPECT_TRUE(probe.outcome) << "a tie chooses -1";
    EXPECT_EQ(walk.kind, comparison_kind::walk);
    EXPECT_EQ(walk.attempt, 1u);
    EXPECT_EQ(walk.first_at.z, 0.0); // the walk starts at the current value
    EXPECT_EQ(walk.second_at.z, -h); // and tries the -1 direction
    EXPECT_FALSE(walk.outcome);
    EXPECT_EQ(events.lines[0].direction, -1);
    EXPECT_EQ(events.lines[0].steps, 0u);
}

// The first line search from the built-in start: z walks down 524 steps with
// x and y held, each attempt starting where the last step went.
TEST(CoordinateSearch, EachWalkAttemptStartsWhereTheLastStepWent)
{
    recorded events;
    coordinate_search(objective, built_in_start, recorder{&events});
    ASSERT_GE(events.comparisons.size(), 1u + 525u);
    EXPECT_EQ(events.comparisons[0].kind, comparison_kind::probe);
    EXPECT_GT(events.comparisons[0].first_at.z, 0.2);
    EXPECT_LT(events.comparisons[0].second_at.z, 0.2);
    for (std::size_t k = 1; k <= 525; ++k) {
        const auto& attempt = events.comparisons[k];
        ASSERT_EQ(attempt.kind, comparison_kind::walk);
        ASSERT_EQ(attempt.attempt, k);
        ASSERT_EQ(attempt.first_at.x, -0.2);
        ASSERT_EQ(attempt.first_at.y, 0.3);
        ASSERT_LT(attempt.second_at.z, attempt.first_at.z) << "attempt " << k;
        const double from = k == 1 ? 0.2 : events.comparisons[k - 1].second_at.z;
        ASSERT_EQ(attempt.first_at.z, from) << "attempt " << k << " starts where the last step went";
        ASSERT_EQ(attempt.outcome, k < 525) << "attempt " << k;
    }
    // The 525th attempt fails, so the line search ends where it started.
    EXPECT_EQ(events.lines[0].point.z, events.comparisons[525].first_at.z);
    EXPECT_EQ(events.comparisons[526].kind, comparison_kind::probe);
    EXPECT_EQ(events.comparisons[526].along, axis::y);
}

} // namespace
} // namespace coordinate_search_tests
