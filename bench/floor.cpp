/*
 * Prints a fixed point's report and closes standard output, with no search.
 */
#include "close_stdout.hpp"
#include <find_minimum/report.hpp>

int main()
{
    if (minimiser::print_report({-0.00023178, -0.00022528, -0.00015019}) != minimiser::report_status::written) {
        return 1;
    }
    return minimiser::close_stdout();
}
