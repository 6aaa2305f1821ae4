#pragma once

// Exact replays of the search as each long double format runs it: the
// objective's operations and the coordinates' (the step 0.001 * g, and each
// probe and walk point before it is rounded to double), each rounded as that
// format rounds it. They run on any machine, in exact binary arithmetic, so
// that one machine can say what line every format prints.

#include <find_minimum/coordinate_search.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tools::replay {

// binary64 (long double = double), x87's 80-bit format (and m68k's, which
// rounds the same), IBM double-double as libgcc computes it, IEEE binary128.
enum class format { binary64, x87, double_double, binary128 };

inline constexpr std::array<format, 4> formats = {format::binary64, format::x87, format::double_double,
                                                  format::binary128};

// "binary64", "x87", "double-double", "binary128".
const char* format_name(format f);

// The format of this platform's long double, by its significand.
std::optional<format> platform_format();

// A run, as the tools compare runs: what the search returned, and the
// signed steps of each line search (z, y, x of sweep 1, then of sweep 2...),
// as its events told them.
struct run {
    minimiser::search_point point{};
    std::uint64_t evaluations = 0;
    std::uint64_t steps = 0;
    minimiser::search_status status = minimiser::search_status::complete;
    std::vector<std::int64_t> moves;
};

// An observer that keeps each line search's signed steps.
struct move_recorder {
    std::vector<std::int64_t>* moves;
    void operator()(const minimiser::line_search_event& e) const
    {
        const auto steps = static_cast<std::int64_t>(e.steps);
        moves->push_back(e.direction < 0 ? -steps : steps);
    }
};

// The run a search returned, with the moves its events told.
template <class Value>
run run_of(const minimiser::search_result<Value>& r, std::vector<std::int64_t> moves)
{
    return {r.point, r.evaluations, r.steps, r.status, std::move(moves)};
}

struct replayed {
    run result;
    // Empty where the replay is exact; otherwise why it may not be (a value
    // left the format's normal range, where the emulation does not follow
    // its subnormals, overflow or infinities).
    std::string inexact_because;
};

// The search from `start` as format `f` runs it, taking at most
// `step_limit` steps.
replayed replay(format f, minimiser::search_point start, std::uint64_t step_limit = minimiser::no_step_limit);

// Whether two runs made the same moves.
bool same_moves(const run& a, const run& b);

// Whether two runs made the same moves and evaluations, ended the same way
// and on the same point, bit for bit.
bool same_run(const run& a, const run& b);

// The same doubles, bit for bit: the sign of zero included.
bool same_bits(const minimiser::search_point& a, const minimiser::search_point& b);

} // namespace tools::replay
