// Apart from report.cpp, so that a program that only prints the line links
// no std::string, and so loads no C++ library.
#include "report_check.hpp"
#include <find_minimum/report.hpp>

FIND_MINIMUM_BEGIN_NAMESPACE

std::string report_line(const search_point& p)
{
    char line[detail::report_capacity];
    const std::size_t length = detail::checked_report(detail::format_report, line, p.x, p.y, p.z);
    return {line, length};
}

FIND_MINIMUM_END_NAMESPACE
