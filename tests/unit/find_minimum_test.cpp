#include "report_check.hpp"
#include <find_minimum/find_minimum.hpp>
#include <find_minimum/report.hpp>

#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace find_minimum_tests {
namespace {

using minimiser::detail::report_says;

struct report_case {
    double x, y, z;
    const char* values; // as the line shows them
};

// The report line showing `values`, as the program prints them.
std::string line_of(const std::string& values)
{
    std::string line = " The minimum is ( x , y , z ) =  ( ";
    line.append(values).append(" )\n\r");
    return line;
}

// clang-format off
const report_case report_cases[] = {
    {-0.2, 0.3,  0.2, "-0.00023178 , -0.00022528 , -0.00015019"},
    {0.0,  0.0,  0.0, "0.00000000 , 0.00000000 , 0.00000000"},
    {1e20, 5e19, 0.0, "100000000000000000000.00000000 , 50000000000000000000.00000000 , 0.00000000"},
};
// clang-format on

TEST(FindMinimum, PrintsOneExactReportLine)
{
#if !GTEST_HAS_STREAM_REDIRECTION
    GTEST_SKIP() << "GoogleTest cannot capture standard output here; the command-line tests check the line";
#else
    for (const report_case& c : report_cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(minimiser::find_minimum(c.x, c.y, c.z), minimiser::report_status::written);
        const std::string line = testing::internal::GetCapturedStdout();
        EXPECT_EQ(line, line_of(c.values));
    }
#endif
}

// The text for a point, as the tools print it: the line of the point itself,
// not of a search from it.
TEST(FindMinimum, ReportLineIsThePointsLine)
{
    const auto reached = minimiser::minimise().point;
    EXPECT_EQ(minimiser::report_line(reached), line_of(report_cases[0].values));
    for (const report_case& c : report_cases) {
        if (c.x < 0) {
            continue;
        }
        EXPECT_EQ(minimiser::report_line({c.x, c.y, c.z}), line_of(c.values));
    }
}

// A start that is not finite has no search to report: nothing is printed.
TEST(FindMinimum, PrintsNothingForAStartThatIsNotFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double starts[][3] = {{nan, 0.3, 0.2}, {-0.2, inf, 0.2}, {-0.2, 0.3, -inf}};
    for (const auto& s : starts) {
#if GTEST_HAS_STREAM_REDIRECTION
        testing::internal::CaptureStdout();
#endif
        EXPECT_EQ(minimiser::find_minimum(s[0], s[1], s[2]), minimiser::report_status::start_not_finite);
#if GTEST_HAS_STREAM_REDIRECTION
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
#endif
    }
}

// The check that a line says its point: what sound C libraries print passes,
// what a printf without floating-point support prints does not.
// The search and the line are made in round to nearest whatever direction
// the caller has set, and the caller's direction is its own again after:
// in every direction fenv.h offers here, the same run and the same line,
// and the direction measured after each call is the one set before it.
TEST(FindMinimum, SearchesAndFormatsInRoundToNearestAndPutsTheCallersDirectionBack)
{
#ifndef FE_TONEAREST
    GTEST_SKIP() << "this C library's fenv.h names no rounding direction";
#else
    const auto nearest = minimiser::minimise();
    const std::string line = minimiser::report_line(nearest.point);
    struct direction {
        int mode;
        minimiser::rounding_direction measured;
    };
    std::vector<direction> directions;
#ifdef FE_DOWNWARD
    directions.push_back({FE_DOWNWARD, minimiser::rounding_direction::downward});
#endif
#ifdef FE_UPWARD
    directions.push_back({FE_UPWARD, minimiser::rounding_direction::upward});
#endif
#ifdef FE_TOWARDZERO
    directions.push_back({FE_TOWARDZERO, minimiser::rounding_direction::toward_zero});
#endif
    int tried = 0;
    for (const direction& d : directions) {
        // A direction this machine's arithmetic does not have (soft-float
        // libraries accept the call and round to nearest all the same).
        if (std::fesetround(d.mode) != 0 || minimiser::measured_rounding() != d.measured) {
            static_cast<void>(std::fesetround(FE_TONEAREST));
            continue;
        }
        const auto run = minimiser::minimise();
        const std::string got_line = minimiser::report_line(run.point);
        const minimiser::rounding_direction after = minimiser::measured_rounding();
        static_cast<void>(std::fesetround(FE_TONEAREST));
        EXPECT_EQ(after, d.measured) << "the caller's direction was not put back";
        EXPECT_TRUE(run == nearest) << minimiser::rounding_direction_name(d.measured);
        EXPECT_EQ(got_line, line) << minimiser::rounding_direction_name(d.measured);
        ++tried;
    }
    if (tried == 0) {
        GTEST_SKIP() << "this machine rounds to nearest only";
    }
#endif
}

TEST(ReportCheck, AcceptsTheLineOfThePointAndNothingElse)
{
    struct check_case {
        const char* what;
        double x, y, z;
        std::string text;
        bool says;
    };
    const double dbl_max = DBL_MAX;
    const std::string max_digits =
        "179769313486231570814527423731704356798070567525844996598917476803157260780028538760"
        "589558632766878171540458953514382464234321326889464182768467546703537516986049910576"
        "551282076245490090389328944075868508455133942304583236903222948165808559332123348274"
        "797826204144723168738177180919299881250404026184124858368";
    const check_case cases[] = {
        {"the program's line", -0x1.e611dad98eb7fp-13, -0x1.d874e0ff6497fp-13, -0x1.3af895ff8d9e2p-13,
         line_of("-0.00023178 , -0.00022528 , -0.00015019"), true},
        {"zeros, and a negative zero", 0.0, -0.0, 1e-10, line_of("0.00000000 , -0.00000000 , 0.00000000"), true},
        // 2^-9 = 0.001953125 lies halfway between two texts: C libraries
        // that break the tie either way are both right.
        {"either neighbour of a tie", 0x1p-9, 0x1p-9, 1.0, line_of("0.00195312 , 0.00195313 , 1.00000000"), true},
        {"integers beyond 2^53", 1e20, -5e19, dbl_max,
         line_of("100000000000000000000.00000000 , -50000000000000000000.00000000 , " + max_digits + ".00000000"),
         true},
        // What newlib-nano prints without -u _printf_float, and picolibc's
        // integer-only printf.
        {"no digits", 1.0, 2.0, 3.0, " The minimum is ( x , y , z ) =  (  ,  ,  )\n\r", false},
        {"*float*", 1.0, 2.0, 3.0, line_of("*float* , *float* , *float*"), false},
        {"a digit off", -0.2, 0.3, 0.2, line_of("-0.20000000 , 0.30000001 , 0.20000000"), false},
        {"the sign lost", -0.2, 0.3, 0.2, line_of("0.20000000 , 0.30000000 , 0.20000000"), false},
        {"seven decimals", -0.2, 0.3, 0.2, line_of("-0.2000000 , 0.3000000 , 0.2000000"), false},
        {"a digit lost far out", 1e20, 0.0, 0.0, line_of("10000000000000000000.00000000 , 0.00000000 , 0.00000000"),
         false},
        // Within half a unit of the last decimal, exactly: a digit wrong far
        // above the point is as wrong as one below it.
        {"a digit wrong far out", 1e20, 0.0, 0.0, line_of("100000000000090000000.00000000 , 0.00000000 , 0.00000000"),
         false},
        {"2^100's seventeen digits, then zeros", 0x1p100, 0.0, 0.0,
         line_of("1267650600228229400000000000000.00000000 , 0.00000000 , 0.00000000"), false},
        {"2^100's own digits", 0x1p100, 0.0, 0.0,
         line_of("1267650600228229401496703205376.00000000 , 0.00000000 , 0.00000000"), true},
        {"past a tie", 0x1p-9, 0.0, 0.0, line_of("0.00195314 , 0.00000000 , 0.00000000"), false},
        // 0.1 is 0.1000000000000000055...: its only text is 0.10000000.
        {"a hair past", 0.1, 0.0, 0.0, line_of("0.10000001 , 0.00000000 , 0.00000000"), false},
        {"the least subnormal", 5e-324, -5e-324, 0.0, line_of("0.00000000 , -0.00000000 , 0.00000000"), true},
        {"CR LF at the end", 0.0, 0.0, 0.0,
         " The minimum is ( x , y , z ) =  ( 0.00000000 , 0.00000000 , 0.00000000 )\r\n", false},
        {"cut short", 0.0, 0.0, 0.0, " The minimum is ( x , y , z ) =  ( 0.00000000 , 0.00000000 , 0.0000", false},
    };
    for (const check_case& c : cases) {
        EXPECT_EQ(report_says(c.text.data(), c.text.size(), c.x, c.y, c.z), c.says) << c.what;
    }
}

// What was written to `stream`, from its start.
std::string contents(std::FILE* stream)
{
    std::rewind(stream);
    std::string text;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        text.push_back(static_cast<char>(c));
    }
    return text;
}

// Each outcome of writing the line, on a stream of the test's own: the
// line itself; nothing where the printf cannot format it; and a refusal,
// told apart from both, where the stream cannot take it.
// A stream of the test's own, or null where there are no temporary files.
std::FILE* scratch_stream()
{
#if defined(__wasi__)
    return nullptr; // WASI has no tmpfile
#else
    return std::tmpfile();
#endif
}

TEST(ReportCheck, SaysWhatBecameOfTheLine)
{
    std::FILE* const scratch = scratch_stream();
    if (scratch == nullptr) {
        GTEST_SKIP() << "no temporary file here";
    }
    const minimiser::search_point start = minimiser::built_in_start;
    EXPECT_EQ(minimiser::detail::write_report(scratch, minimiser::detail::format_report, {-0.2, 0.3, 0.2}),
              minimiser::report_status::written);
    EXPECT_EQ(contents(scratch), line_of("-0.20000000 , 0.30000000 , 0.20000000"));
    static_cast<void>(std::fclose(scratch));

    // A C library whose printf drops the numbers, as newlib-nano's does.
    const auto without_numbers = [](char* buffer, std::size_t size, double /*x*/, double /*y*/, double /*z*/) {
        return std::snprintf(buffer, size, " The minimum is ( x , y , z ) =  (  ,  ,  )\n\r");
    };
    std::FILE* const untouched = scratch_stream();
    ASSERT_NE(untouched, nullptr);
    EXPECT_EQ(minimiser::detail::write_report(untouched, without_numbers, start),
              minimiser::report_status::cannot_format);
    EXPECT_EQ(contents(untouched), "");
    static_cast<void>(std::fclose(untouched));
}

TEST(ReportCheck, SaysAWriteThatFailsAsItHappens)
{
    // A full device, unbuffered, so the write fails as the line is written.
    std::FILE* const full = std::fopen("/dev/full", "w");
    if (full == nullptr) {
        GTEST_SKIP() << "no /dev/full here";
    }
    static_cast<void>(std::setvbuf(full, nullptr, _IONBF, 0));
    errno = 0;
    EXPECT_EQ(minimiser::detail::write_report(full, minimiser::detail::format_report, minimiser::built_in_start),
              minimiser::report_status::write_failed);
#if defined(__GLIBC__)
    // Other C libraries name a full device in their own words (newlib on
    // bare metal, through semihosting, sets no ENOSPC).
    EXPECT_EQ(errno, ENOSPC);
#endif
    static_cast<void>(std::fclose(full));
}

} // namespace
} // namespace find_minimum_tests
