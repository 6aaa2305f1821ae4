#include <gtest/gtest.h>

// GoogleTest's main, compiled here rather than taken from gtest_main: with
// the tests' precompiled header it costs nothing, where gtest_main.cc took
// 1.5 s of m68k g++'s time in every build that compiles GoogleTest.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
