#include "bits.hpp"
#include "replay.hpp"

#include <find_minimum/coordinate_search.hpp>
#include <find_minimum/find_minimum.hpp>
#include <find_minimum/objective.hpp>
#include <find_minimum/report.hpp>

#include <string>

#include <gtest/gtest.h>

namespace {

using minimiser::search_point;
using tools::replay::format;
namespace replay = tools::replay;

using testing_support::bits;

struct predicted {
    const char* values; // as the line shows them
    search_point point;
};

struct prediction {
    search_point start;
    predicted in[4]; // binary64, x87, double-double, binary128
};

// What each format prints from starts where the formats part, computed once
// by the replays on one machine. The first is where binary64's search takes
// one step fewer along z than the wider formats'; from the others, x87's
// point differs from binary128's and double-double's in the last bits.
const prediction predictions[] = {
    {{0x1.2c6cb54c79bp-3, -0x1.2cba95b81f7p-4, 0x1.ed5d2ab1649ecp-11},
     {
         {" 0.00001677 , -0.00008265 , 0.00017709",
          {0x1.195f61e1f6dp-16, -0x1.5aad9ad33f9cp-14, 0x1.735fc91359cfp-13}}, // binary64
         {" 0.00001677 , -0.00008265 , 0.00017708",
          {0x1.195f61e1f6cfcp-16, -0x1.5aad9ad33f9c1p-14, 0x1.735fc91359cefp-13}}, // x87
         {" 0.00001677 , -0.00008265 , 0.00017708",
          {0x1.195f61e1f6cfcp-16, -0x1.5aad9ad33f9c1p-14, 0x1.735fc91359cefp-13}}, // double-double
         {" 0.00001677 , -0.00008265 , 0.00017708",
          {0x1.195f61e1f6cfcp-16, -0x1.5aad9ad33f9c1p-14, 0x1.735fc91359cefp-13}}, // binary128
     }},
    {{-0x1.38e852975e942p-3, -0x1.8fd919b9d2b59p-3, -0x1.74a2d84a6ae07p-5},
     {
         {" -0.00000047 , -0.00005367 , -0.00003385",
          {-0x1.f4147c16b4p-22, -0x1.c23e97ad4568p-15, -0x1.1bf755fad368p-15}}, // binary64
         {" -0.00000047 , -0.00005367 , -0.00003385",
          {-0x1.f4147c16b3ee6p-22, -0x1.c23e97ad4567ep-15, -0x1.1bf755fad367ep-15}}, // x87
         {" -0.00000047 , -0.00005367 , -0.00003385",
          {-0x1.f4147c16b3ee7p-22, -0x1.c23e97ad4567ep-15, -0x1.1bf755fad367ep-15}}, // double-double
         {" -0.00000047 , -0.00005367 , -0.00003385",
          {-0x1.f4147c16b3ee7p-22, -0x1.c23e97ad4567ep-15, -0x1.1bf755fad367ep-15}}, // binary128
     }},
    {{-0x1.9bc2976370296p-1, -0x1.b906ff81b303cp-1, -0x1.eca1cf446e23p-1},
     {
         {" -0.00018054 , -0.00004816 , 0.00000037",
          {-0x1.7a9c4dc94e38p-13, -0x1.94004b023068p-15, 0x1.9042e4c0ccp-22}}, // binary64
         {" -0.00018054 , -0.00004816 , 0.00000037",
          {-0x1.7a9c4dc94e37fp-13, -0x1.94004b023067ep-15, 0x1.9042e4c0cc11ap-22}}, // x87
         {" -0.00018054 , -0.00004816 , 0.00000037",
          {-0x1.7a9c4dc94e37fp-13, -0x1.94004b023067ep-15, 0x1.9042e4c0cc119p-22}}, // double-double
         {" -0.00018054 , -0.00004816 , 0.00000037",
          {-0x1.7a9c4dc94e37fp-13, -0x1.94004b023067ep-15, 0x1.9042e4c0cc119p-22}}, // binary128
     }},
    {{0x1.d63b5f76a7cb8p-1, 0x1.b85033ad58d74p-2, -0x1.6195c82940bf8p-3},
     {
         {" -0.00020653 , -0.00010028 , -0.00000033",
          {-0x1.b11ebd29601ep-13, -0x1.a49de0583cdcp-14, -0x1.62cb59f7b4p-22}}, // binary64
         {" -0.00020653 , -0.00010028 , -0.00000033",
          {-0x1.b11ebd29601e2p-13, -0x1.a49de0583cdc1p-14, -0x1.62cb59f7b3ee6p-22}}, // x87
         {" -0.00020653 , -0.00010028 , -0.00000033",
          {-0x1.b11ebd29601e2p-13, -0x1.a49de0583cdc1p-14, -0x1.62cb59f7b3ee7p-22}}, // double-double
         {" -0.00020653 , -0.00010028 , -0.00000033",
          {-0x1.b11ebd29601e2p-13, -0x1.a49de0583cdc1p-14, -0x1.62cb59f7b3ee7p-22}}, // binary128
     }},
};

std::size_t index_of(format f)
{
    return static_cast<std::size_t>(f);
}

std::string line_showing(const char* values)
{
    return std::string(" The minimum is ( x , y , z ) =  (") + values + " )\n\r";
}

// Every format's replay, on this machine, gives what the table says: the
// emulation is the same on every machine.
TEST(Replay, EveryFormatGivesThePredictedPointAndLine)
{
    for (const prediction& p : predictions) {
        for (const format f : replay::formats) {
            SCOPED_TRACE(testing::Message() << replay::format_name(f) << " from " << bits(p.start));
            const replay::replayed r = replay::replay(f, p.start);
            EXPECT_TRUE(r.inexact_because.empty()) << r.inexact_because;
            EXPECT_EQ(bits(r.result.point), bits(p.in[index_of(f)].point));
            EXPECT_EQ(minimiser::report_line(r.result.point), line_showing(p.in[index_of(f)].values));
        }
    }
}

// This platform's own search prints the line predicted for its format, to
// the bit: the predictions check the emulators.
TEST(Replay, ThisPlatformPrintsTheLinePredictedForItsFormat)
{
    const std::optional<format> own = replay::platform_format();
    if (!own) {
        GTEST_SKIP() << "long double here is none of the four formats";
    }
    for (const prediction& p : predictions) {
        SCOPED_TRACE(testing::Message() << "from " << bits(p.start));
        const auto run = minimiser::minimise(p.start);
        EXPECT_EQ(bits(run.point), bits(p.in[index_of(*own)].point));
        EXPECT_EQ(minimiser::report_line(run.point), line_showing(p.in[index_of(*own)].values));
    }
}

// From starts of every kind, the replay of this platform's format is its
// own run: the moves its events tell, and the evaluations, steps and point
// that the library's own search (the program's code) returns.
TEST(Replay, OfThisPlatformsFormatIsItsOwnRun)
{
    const std::optional<format> own = replay::platform_format();
    if (!own) {
        GTEST_SKIP() << "long double here is none of the four formats";
    }
    const search_point starts[] = {
        minimiser::built_in_start,
        {1.0, 1.0, 1.0},
        {0.5, -0.25, 2.0},
        {-3.0, 2.0, -1.5},
        {0.7, -0.1, 0.05},
        {1e-3, 2e-3, -5e-4},
        // y at the edge of the step's resolution (see GivesEachPointOneValue)
        {0x1.09406b3bf665bp+43, -0x1.d3a9ae717d47fp+42, 0x1.f7567fa03d5b2p-1},
    };
    for (const search_point& s : starts) {
        SCOPED_TRACE(testing::Message() << "from " << bits(s));
        std::vector<std::int64_t> moves;
        const auto own_run = minimiser::coordinate_search(minimiser::objective, s, replay::move_recorder{&moves});
        const replay::run expected = replay::run_of(own_run, moves);
        const replay::replayed r = replay::replay(*own, s);
        EXPECT_TRUE(replay::same_run(r.result, expected));
        const auto library = minimiser::minimise(s);
        EXPECT_EQ(bits(r.result.point), bits(library.point));
        EXPECT_EQ(r.result.evaluations, library.evaluations);
        EXPECT_EQ(r.result.steps, library.steps);
    }
}

} // namespace
