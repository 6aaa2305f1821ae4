#pragma once

#include <find_minimum/coordinate_search.hpp>

namespace minimiser {

// Where the program's run starts.
inline constexpr search_point built_in_start{-0.2, 0.3, 0.2};

// The search of the objective from `start`, as the program runs it: the
// point reached, the evaluations and each sweep's moves. Prints nothing.
// To search another function, call coordinate_search with it directly.
search_result minimise(search_point start = built_in_start);

} // namespace minimiser

// Minimises the objective by the fixed-step coordinate search from
// (x, y, z) and prints the point reached as one report line on standard
// output. Whether that line was delivered is for the caller to check when it
// closes standard output.
void find_minimum(double x, double y, double z);
