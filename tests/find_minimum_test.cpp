#include "find_minimum.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

struct report_case {
    double x, y, z;
    const char* line;
};

TEST(FindMinimum, PrintsOneExactReportLine)
{
    const report_case cases[] = {
        {-0.2, 0.3, 0.2, " The minimum is ( x , y , z ) =  ( -0.00023178 , -0.00022528 , -0.00015019 )\n\r"},
        {0.0, 0.0, 0.0, " The minimum is ( x , y , z ) =  ( 0.00000000 , 0.00000000 , 0.00000000 )\n\r"},
        {1e20, 5e19, 0.0,
         " The minimum is ( x , y , z ) =  ( 100000000000000000000.00000000 , 50000000000000000000.00000000 , "
         "0.00000000 )\n\r"},
    };
    for (const report_case& c : cases) {
        testing::internal::CaptureStdout();
        find_minimum(c.x, c.y, c.z);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.line));
    }
}

} // namespace
