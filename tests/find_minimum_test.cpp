/*
 * Runs the search from three starts with standard output captured and compares everything printed,
 * so an extra, missing or altered byte fails.
 */
#include <find_minimum/find_minimum.hpp>

#include <string>

#include <gtest/gtest.h>

namespace {

struct report_case {
    double x, y, z;
    const char* values; // as the line shows them
};

TEST(FindMinimum, PrintsOneExactReportLine)
{
#if !GTEST_HAS_STREAM_REDIRECTION
    GTEST_SKIP() << "GoogleTest cannot capture standard output here; the command-line tests check the line";
#else
    // Signs of zero count: "-0.00000000" from the origin would fail.
    const report_case cases[] = {
        {-0.2, 0.3,  0.2, "-0.00023178 , -0.00022528 , -0.00015019"                                    },
        {0.0,  0.0,  0.0, "0.00000000 , 0.00000000 , 0.00000000"                                       },
        {1e20, 5e19, 0.0, "100000000000000000000.00000000 , 50000000000000000000.00000000 , 0.00000000"},
    };
    for (const report_case& c : cases) {
        testing::internal::CaptureStdout();
        minimiser::find_minimum(c.x, c.y, c.z);
        // This also ends the capture, which must happen before the next case starts another.
        const std::string line = testing::internal::GetCapturedStdout();
        // The words are spelled out here, so changing report_check.hpp's macros cannot change the
        // expectation too.
        EXPECT_EQ(line, std::string(" The minimum is ( x , y , z ) =  ( ") + c.values + " )\n\r");
    }
#endif
}

} // namespace
