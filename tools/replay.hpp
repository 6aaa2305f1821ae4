#pragma once

// Exact replays of the search as each long double format runs it: the
// objective's operations and the coordinates' (the step 0.001 * g, and each
// probe and walk point before it is rounded to double), each rounded as that
// format rounds it. They run on any machine, in exact binary arithmetic, so
// that one machine can say what line every format prints.

#include <find_minimum/coordinate_search.hpp>

#include <array>
#include <optional>
#include <string>

namespace minimiser::replay {

// binary64 (long double = double), x87's 80-bit format (and m68k's, which
// rounds the same), IBM double-double as libgcc computes it, IEEE binary128.
enum class format { binary64, x87, double_double, binary128 };

inline constexpr std::array<format, 4> formats = {format::binary64, format::x87, format::double_double,
                                                  format::binary128};

// "binary64", "x87", "double-double", "binary128".
const char* format_name(format f);

// The format of this platform's long double, by its significand.
std::optional<format> platform_format();

struct replayed {
    search_result run;
    // Empty where the replay is exact; otherwise why it may not be (a value
    // left the format's normal range, where the emulation does not follow
    // its subnormals, overflow or infinities).
    std::string inexact_because;
};

// The search from `start` as `f` runs it.
replayed replay(format f, search_point start);

// The report line for a point, byte for byte as the program prints it.
std::string line_of(const search_point& p);

// Whether two runs made the same moves and evaluations and ended on the same
// point, bit for bit.
bool same_run(const search_result& a, const search_result& b);

} // namespace minimiser::replay
