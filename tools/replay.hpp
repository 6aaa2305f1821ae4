#pragma once

// Exact replays of the search as each long double format runs it: the
// objective's operations and the coordinates' (the step 0.001 * g, and each
// probe and walk point before it is rounded to double), each rounded as that
// format rounds it. They run on any machine, in exact binary arithmetic, so
// that one machine can say what line every format prints.

#include "prediction.hpp"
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
// signed steps of each line search (z, y, x of sweep 1, then of sweep 2...)
// with the digest of every line search's direction and steps, as its
// events told them.
struct run {
    minimiser::search_point point{};
    std::uint64_t evaluations = 0;
    std::uint64_t steps = 0;
    minimiser::search_status status = minimiser::search_status::complete;
    std::vector<std::int64_t> moves;
    std::uint64_t digest = predictions::digest_basis;
};

// An observer that keeps a run's moves and digest.
struct move_recorder {
    run* into;
    void operator()(const minimiser::line_search_event& e) const
    {
        const auto steps = static_cast<std::int64_t>(e.steps);
        into->moves.push_back(e.direction < 0 ? -steps : steps);
        into->digest = predictions::digest_step(into->digest, e);
    }
};

// The run a search returned, into the one its recorder has kept.
template <class Value>
void finish(run& r, const minimiser::search_result<Value>& s)
{
    r.point = s.point;
    r.evaluations = s.evaluations;
    r.steps = s.steps;
    r.status = s.status;
}

// Why a replay's line is not certain.
enum class uncertainty {
    none,
    cut_off,       // the replay stopped at the step limit, where the program would walk on
    operand_order, // double-double: the compiler's choice of operand orders makes more than one run
};

// IBM double-double's additions are libgcc calls whose result depends on
// which operand comes first, and the compiler chooses at each of the
// objective's three: bit 0 set, y^2 is passed before x^2; bit 1, 2z^2
// before the sum; bit 2, the last step is __gcc_qadd(-xy, sum) instead of
// __gcc_qsub(sum, xy). Measured: clang and g++ -O0 pass order 0, g++ -O1
// and above order 2.
inline constexpr int operand_orders = 8;
inline constexpr unsigned char every_order = 0xff;

// "x^2 + y^2, sum + 2z^2, sum - xy" and so on.
std::string operand_order_name(int order);

// The objective at a point in double-double with the operands in `order`,
// as its high and low doubles.
std::pair<double, double> double_double_objective(double x, double y, double z, int order);

// libgcc's double-double sum, difference and product as the replays
// compute them (in the machine's doubles where they are binary64), each
// value its high and low doubles: for the tests to hold to the machine's.
using double_pair = std::pair<double, double>;
double_pair double_double_sum(double_pair a, double_pair b);
double_pair double_double_difference(double_pair a, double_pair b);
double_pair double_double_product(double_pair a, double_pair b);

// A run and the operand orders (a bit each) that make it.
struct order_run {
    run result;
    unsigned char orders = 0;
};

struct replayed {
    run result; // for double-double, order 0's
    uncertainty why = uncertainty::none;
    // Double-double: each different run the eight orders make, with its
    // orders; one entry where they all make the same. Empty for the others.
    std::vector<order_run> by_order;

    // Why the line is not certain, in words; empty where it is.
    std::string because(std::uint64_t step_limit) const;
};

// The search from `start` as format `f` runs it, taking at most
// `step_limit` steps.
replayed replay(format f, minimiser::search_point start, std::uint64_t step_limit = minimiser::no_step_limit);

// The same in exact emulation whatever the machine: what the tests compare
// the machine's own arithmetic with, where replay() uses it.
replayed replay_emulated(format f, minimiser::search_point start, std::uint64_t step_limit = minimiser::no_step_limit);

// How this machine replays the format: "exact emulation", "the machine's
// doubles", ...
const char* arithmetic_of(format f);

// Whether two runs made the same moves and the same decisions.
bool same_moves(const run& a, const run& b);

// Whether two runs made the same moves and evaluations, ended the same way
// and on the same point, bit for bit.
bool same_run(const run& a, const run& b);

// The same doubles, bit for bit: the sign of zero included.
bool same_bits(const minimiser::search_point& a, const minimiser::search_point& b);

} // namespace tools::replay
