#pragma once

#include <find_minimum/detail/requirements.hpp>
#if FIND_MINIMUM_REQUIREMENTS_MET

#include <find_minimum/environment.hpp>
#include <find_minimum/report.hpp>
#include <find_minimum/search_result.hpp>

#include <cstdint>

FIND_MINIMUM_BEGIN_NAMESPACE

// Where the program's run starts.
inline constexpr search_point built_in_start{-0.2, 0.3, 0.2};

// The search of the objective from `start`, as the program runs it: the
// point reached, the objective's value there, the evaluations, the steps
// and how the search ended. Prints nothing. To search another function,
// call coordinate_search with it directly.
search_result<long double> minimise(search_point start = built_in_start);

// The same, stopping after at most `step_limit` steps; `status` says
// whether it had to.
search_result<long double> minimise(search_point start, std::uint64_t step_limit);

// Minimises the objective by the fixed-step coordinate search from
// (x, y, z) and prints the point reached as one report line on standard
// output, as the program does, saying what became of the line (see
// report_status): written; start_not_finite, with nothing printed, when a
// coordinate of the start is infinite or NaN; rounding_not_nearest or
// arithmetic_too_narrow, with nothing printed, where the floating-point
// environment cannot give the search's line; cannot_format or
// write_failed, as print_report says them. The search and the line are
// made in round to nearest whatever the caller's rounding direction, which
// is put back after; so is minimise's. Whether a written line was
// delivered is for the caller to check when it closes standard output.
report_status find_minimum(double x, double y, double z);

FIND_MINIMUM_END_NAMESPACE

#endif
