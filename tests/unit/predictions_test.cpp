#include "bits.hpp"
#include "memo.hpp"
#include "plain_search.hpp"
#include "prediction.hpp"
#include "replay.hpp"

#include <find_minimum/coordinate_search.hpp>
#include <find_minimum/find_minimum.hpp>
#include <find_minimum/objective.hpp>
#include <find_minimum/report.hpp>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace predictions_tests {
namespace {

using minimiser::search_point;
using predictions::predicted_run;
using predictions::prediction;
using testing_support::bits;
using tools::replay::format;
namespace replay = tools::replay;

// What the replays predict from each start (`table`) and the points that
// tell double-double's operand orders apart (`order_probes`), written once
// by find_minimum_predict on one machine (CI checks it is current).
#include "predictions.inc"

std::string line_showing(const char* values)
{
    return std::string(" The minimum is ( x , y , z ) =  ( ") + values + " )\n\r";
}

// The run against its prediction: every figure the row holds.
testing::AssertionResult as_predicted(const search_point& point, std::uint64_t steps, std::uint64_t evaluations,
                                      minimiser::search_status status, std::uint64_t digest, const predicted_run& want)
{
    const char got_status = status == minimiser::search_status::step_limit ? 'l' : 'c';
    const search_point want_point{want.x, want.y, want.z};
    if (got_status != want.status || steps != want.steps || evaluations != want.evaluations || digest != want.digest ||
        bits(point) != bits(want_point)) {
        return testing::AssertionFailure()
               << "got " << got_status << ", " << steps << " steps, " << evaluations << " evaluations, digest "
               << std::hex << digest << std::dec << ", point " << bits(point) << "; predicted " << want.status << ", "
               << want.steps << " steps, " << want.evaluations << " evaluations, digest " << std::hex << want.digest
               << std::dec << ", point " << bits(want_point);
    }
    const std::string want_line =
        predictions::printf_writes_exact_decimals() ? line_showing(want.values) : minimiser::report_line(want_point);
    if (minimiser::report_line(point) != want_line) {
        return testing::AssertionFailure()
               << "printed '" << minimiser::report_line(point) << "', predicted '" << want.values << "'";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult as_predicted(const replay::run& r, const predicted_run& want)
{
    return as_predicted(r.point, r.steps, r.evaluations, r.status, r.digest, want);
}

// The row this platform's own run must match, if its format is one the
// table covers.
std::optional<int> platform_entry()
{
    const std::optional<format> own = replay::platform_format();
    return own ? std::optional<int>(static_cast<int>(*own)) : std::nullopt;
}

std::string start_of(const prediction& p)
{
    return bits(search_point{p.x, p.y, p.z}) + ", limit " + std::to_string(p.step_limit);
}

// The operand orders this build's objective takes, measured as the check
// measures them.
unsigned char own_orders()
{
    return predictions::measured_operand_orders(
        order_probes, std::size(order_probes),
        [](double x, double y, double z) { return minimiser::objective(x, y, z); });
}

// The rows whose run the table holds for this platform (for double-double,
// for its measured operand order), each a start and its run; nothing where
// the table does not cover the format.
std::optional<std::vector<std::pair<const prediction*, const predicted_run*>>> certain_rows()
{
    const std::optional<int> own = platform_entry();
    if (!own) {
        return std::nullopt;
    }
    std::vector<std::pair<const prediction*, const predicted_run*>> rows;
    const unsigned char orders = own_orders();
    for (const prediction& p : table) {
        if (const predicted_run* run = predictions::predicted_for(p, *own, orders)) {
            rows.emplace_back(&p, run);
        }
    }
    return rows;
}

// The program's own code, from every start of the table, gives what the
// replays predict for this platform's format: the moves, the point to the
// bit and the line to the byte.
TEST(Predictions, ThisPlatformsRunIsItsFormatsPrediction)
{
    const auto rows = certain_rows();
    if (!rows) {
        GTEST_SKIP() << "long double here is none of the formats the table predicts";
    }
    for (const auto& [row, run] : *rows) {
        const prediction& p = *row;
        const predicted_run& want = *run;
        SCOPED_TRACE(start_of(p));
        const search_point start{p.x, p.y, p.z};
        const auto r = minimiser::minimise(start, p.step_limit);
        // The same search, observed for its decisions' digest. Its objective
        // keeps its values by point: a settled sweep evaluates the points
        // the one before did, and where long double is made in software,
        // computing them again was most of this test's time. The values are
        // the objective's own, so the run is the same one.
        std::uint64_t digest = predictions::digest_basis;
        const auto observed = minimiser::coordinate_search(
            tools::kept_by_point([](double x, double y, double z) { return minimiser::objective(x, y, z); }), start,
            predictions::digester{&digest}, p.step_limit);
        ASSERT_EQ(bits(observed.point), bits(r.point)) << "the observed run is not the library's";
        EXPECT_TRUE(as_predicted(r.point, r.steps, r.evaluations, r.status, digest, want));
    }
}

// The table's rows for this platform's format, made again by the tests' own
// plain search, which shares no code with the library's: a fault in the
// search that the generator wrote into the table would part the two here.
TEST(Predictions, APlainSearchMakesThisFormatsPredictedRuns)
{
    const auto rows = certain_rows();
    if (!rows) {
        GTEST_SKIP() << "long double here is none of the formats the table predicts";
    }
    for (const auto& [row, run] : *rows) {
        const prediction& p = *row;
        const predicted_run& want = *run;
        SCOPED_TRACE(start_of(p));
        const plain::run r = plain::search(p.x, p.y, p.z, p.step_limit);
        EXPECT_TRUE(
            as_predicted({r.x, r.y, r.z}, r.steps, r.evaluations,
                         r.stopped_at_limit ? minimiser::search_status::step_limit : minimiser::search_status::complete,
                         r.decisions, want));
    }
}

// Every format's replay, on this machine, gives what the table says, from
// the starts that tell the replays' faults apart: ties, far starts where a
// step is near a coordinate's resolution, values beyond either end of
// double's range. The emulation is the same on every machine.
TEST(Predictions, EveryReplayGivesItsFormatsPrediction)
{
    for (const prediction& p : table) {
        if (!p.replayed_everywhere) {
            continue;
        }
        const search_point start{p.x, p.y, p.z};
        for (const format f : replay::formats) {
            SCOPED_TRACE(testing::Message() << replay::format_name(f) << " from " << start_of(p));
            const replay::replayed r = replay::replay(f, start, p.step_limit);
            const predicted_run& want = p.in[static_cast<int>(f)];
            EXPECT_EQ(r.by_order.size() <= 1, want.certain) << r.because(p.step_limit);
            EXPECT_TRUE(as_predicted(r.result, want));
            if (f == format::double_double) {
                ASSERT_FALSE(r.by_order.empty());
                EXPECT_EQ(r.by_order.front().orders, p.double_double_orders);
                EXPECT_EQ(r.by_order.size() > 1, p.other_orders != 0);
                for (std::size_t i = 1; i < r.by_order.size(); ++i) {
                    if (r.by_order[i].orders == p.other_orders) {
                        EXPECT_TRUE(as_predicted(r.by_order[i].result, p.other_run));
                    }
                }
            }
        }
    }
}

// Where a replay runs in the machine's own arithmetic (doubles, or x86's
// __float128), it is the format's: the exact emulation gives the same runs,
// from the starts that reach double's subnormals, its overflow and a tie,
// and the x87 and binary64 replays in 64-bit integers are the general
// arithmetic's. Double-double emulated is some twenty emulated doubles an operation, so
// it is compared from the first two starts alone.
TEST(Predictions, NativeArithmeticReplaysAsTheEmulationDoes)
{
    // clang-format off
    const search_point starts[] = {
        {0x1.3529ba7d19eafp-565, 0.3, 0.2},
        {0x1.b49525fd1e600p-9, 0x1.1ec06f8db8a7fp-666, -0x1.dbdd104ba5e84p-1},
        minimiser::built_in_start,
        {0.0, 0.0, 0.0},
        {0x1.66p+525, 0x1.33p+525, 0.2},
        {-0x1.7e8ea2c00c684p+43, 0x1.fd1eafa941763p+43, 0x1.1b7ed635deb68p-1},
    };
    // clang-format on
    int compared = 0;
    for (const search_point& start : starts) {
        for (const format f : replay::formats) {
            if (std::string(replay::arithmetic_of(f)).find("emulat") != std::string::npos ||
                (f == format::double_double && &start > &starts[1])) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << replay::format_name(f) << " from " << bits(start));
            const replay::replayed native = replay::replay(f, start);
            const replay::replayed emulated = replay::replay_emulated(f, start);
            EXPECT_EQ(native.why, emulated.why);
            EXPECT_TRUE(replay::same_run(native.result, emulated.result));
            ASSERT_EQ(native.by_order.size(), emulated.by_order.size());
            for (std::size_t i = 0; i < native.by_order.size(); ++i) {
                EXPECT_EQ(native.by_order[i].orders, emulated.by_order[i].orders);
                EXPECT_TRUE(replay::same_run(native.by_order[i].result, emulated.by_order[i].result));
            }
            ++compared;
        }
    }
    if (compared == 0) {
        GTEST_SKIP() << "every format is emulated here";
    }
}

// The order probes tell every two operand orders apart, and where long
// double is double-double the objective here takes exactly one of them.
TEST(OperandOrders, TheProbesTellEveryOrderApart)
{
    for (int a = 0; a < replay::operand_orders; ++a) {
        for (int b = a + 1; b < replay::operand_orders; ++b) {
            bool apart = false;
            for (const predictions::order_probe& p : order_probes) {
                const auto va = replay::double_double_objective(p.x, p.y, p.z, a);
                const auto vb = replay::double_double_objective(p.x, p.y, p.z, b);
                apart = apart || !predictions::same_double_bits(va.first, vb.first) ||
                        !predictions::same_double_bits(va.second, vb.second);
            }
            EXPECT_TRUE(apart) << "orders " << a << " and " << b;
        }
    }
    const unsigned orders = own_orders();
    if (LDBL_MANT_DIG == 106) {
        EXPECT_TRUE(orders != 0 && (orders & (orders - 1)) == 0) << "orders measured: " << orders;
    } else {
        EXPECT_EQ(orders, predictions::every_order);
    }
}

// libgcc's own double-double arithmetic, where long double is it, against
// the replay's, bit for bit: sums, differences and products of values with
// nonzero low parts (where the fused cross terms of the product round
// otherwise than two products and a sum would), of close and far
// magnitudes, and near overflow, where libgcc takes its branches for
// infinities.
TEST(OperandOrders, TheReplayComputesAsLibgccDoes)
{
#if LDBL_MANT_DIG != 106
    GTEST_SKIP() << "long double here is not IBM double-double";
#else
    const auto parts = [](long double v) {
        double p[2] = {};
        std::memcpy(p, &v, sizeof p);
        return replay::double_pair{p[0], p[1]};
    };
    const auto make = [](double hi, double lo) {
        long double v = 0;
        const double p[2] = {hi, lo};
        std::memcpy(&v, p, sizeof p);
        return v;
    };
    std::uint64_t state = 12345;
    const auto next = [&state]() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state;
    };
    const auto value = [&](int exponent_range) {
        const double hi =
            std::ldexp(1.0 + static_cast<double>(next() >> 12U) * 0x1p-52,
                       static_cast<int>(next() % static_cast<std::uint64_t>(2 * exponent_range + 1)) - exponent_range);
        // A low part below half an ulp of the high one, either sign.
        const double lo = std::ldexp(static_cast<double>(next() >> 12U) * 0x1p-52 - 0.5, std::ilogb(hi) - 53);
        return make((next() & 1U) != 0 ? -hi : hi, lo);
    };
    int differing = 0;
    for (int i = 0; i < 4000; ++i) {
        const int range = i < 3000 ? 20 : 1023; // then magnitudes out to overflow
        const volatile long double a = value(range);
        const volatile long double b = value(range);
        const replay::double_pair pa = parts(a);
        const replay::double_pair pb = parts(b);
        const auto same = [](replay::double_pair u, replay::double_pair v) {
            return predictions::same_double_bits(u.first, v.first) && predictions::same_double_bits(u.second, v.second);
        };
        const replay::double_pair sum = parts(a + b);
        const replay::double_pair difference = parts(a - b);
        const replay::double_pair product = parts(a * b);
        // Which operand the compiler passes first is its own choice.
        const replay::double_pair minus_b{-pb.first, -pb.second};
        const bool sum_agrees =
            same(sum, replay::double_double_sum(pa, pb)) || same(sum, replay::double_double_sum(pb, pa));
        const bool difference_agrees = same(difference, replay::double_double_difference(pa, pb)) ||
                                       same(difference, replay::double_double_sum(minus_b, pa));
        const bool product_agrees = same(product, replay::double_double_product(pa, pb)) ||
                                    same(product, replay::double_double_product(pb, pa));
        if (!sum_agrees || !difference_agrees || !product_agrees) {
            if (++differing <= 5) {
                ADD_FAILURE() << std::hexfloat << "a = (" << pa.first << ", " << pa.second << "), b = (" << pb.first
                              << ", " << pb.second << ")";
            }
        }
    }
    EXPECT_EQ(differing, 0);
#endif
}

// The replays' binary64 rounds each operation once, as binary64 does, also
// where the machine computes it in x87's or m68k's 64 bits and rounds again
// to double: there a sum or product that the first rounding puts on a
// midpoint of two doubles must not go to the even one. 1 + (2^-53 + 2^-105)
// lies just above the midpoint 1 + 2^-53, and so does the product below
// above its own (found by search); libgcc's sequences give each its
// rounded value and its exact error.
TEST(OperandOrders, BinaryOperationsRoundOnceWhereTheirFirstRoundingIsAMidpoint)
{
    struct operation {
        replay::double_pair (*op)(replay::double_pair, replay::double_pair);
        double a, b, hi, lo;
    };
    // clang-format off
    const operation cases[] = {
        {replay::double_double_sum, 1.0, 0x1.0000000000001p-53, 0x1.0000000000001p+0, -0x1.ffffffffffffep-54},
        {replay::double_double_difference, 1.0, -0x1.0000000000001p-53, 0x1.0000000000001p+0, -0x1.ffffffffffffep-54},
        {replay::double_double_product, 0x1.d0cc3f9e50b29p+0, 0x1.e138aea0a624cp+0, 0x1.b4db56a27066dp+1,
         0x1.ffc2f8fbe0458p-53},
    };
    // clang-format on
    for (const operation& c : cases) {
        const replay::double_pair r = c.op({c.a, 0.0}, {c.b, 0.0});
        EXPECT_TRUE(predictions::same_double_bits(r.first, c.hi) && predictions::same_double_bits(r.second, c.lo))
            << std::hexfloat << c.a << ", " << c.b << ": (" << r.first << ", " << r.second << ")";
    }
}

// The signed distance from b to a in units in the last place, for doubles of
// one sign: the difference of their bit patterns.
std::int64_t ulps_apart(double a, double b)
{
    std::int64_t ia = 0;
    std::int64_t ib = 0;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    return ia - ib;
}

// Why binary64's line differs from the wider formats' from this start, as
// the documentation says: the runs make the same moves and evaluations, and
// end a few ulps apart in each coordinate, from rounding the coordinates
// alone: binary64 adds a step rounded to double and rounds each sum once,
// the wider formats add the extended step and round each sum to double
// from there. z lies 0.8 ulp from a change of its text, and its one ulp
// crosses it.
TEST(Predictions, Binary64PartsFromTheOthersByRoundingTheCoordinatesAlone)
{
    const search_point start{0x1.2c6cb54c79bp-3, -0x1.2cba95b81f7p-4, 0x1.ed5d2ab1649ecp-11};
    const replay::replayed b64 = replay::replay(format::binary64, start);
    const replay::replayed x87 = replay::replay(format::x87, start);
    EXPECT_TRUE(replay::same_moves(b64.result, x87.result));
    EXPECT_EQ(b64.result.evaluations, x87.result.evaluations);
    EXPECT_EQ(ulps_apart(b64.result.point.x, x87.result.point.x), 4);
    EXPECT_EQ(ulps_apart(b64.result.point.y, x87.result.point.y), -1);
    EXPECT_EQ(ulps_apart(b64.result.point.z, x87.result.point.z), 1);
    EXPECT_NE(minimiser::report_line(b64.result.point), minimiser::report_line(x87.result.point));
}

} // namespace
} // namespace predictions_tests
