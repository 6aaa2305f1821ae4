#pragma once

// The developer tools' command line, the same for each: options, then
// [--] [X Y Z], a start given as three numbers in C's syntax.

#include "quoted.hpp"
#include <find_minimum/find_minimum.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools::arguments {

// The most steps (in all, in either direction) the run from a start may
// take for a tool to follow it; every replay is bounded by it too.
inline constexpr std::uint64_t max_steps = 1000000;

// A word as a one-line message shows it (check/quoted.hpp, which the one-file
// check shares).
using text::quoted;

// A word as a start coordinate, in C's syntax: the finite double it denotes
// (subnormals included), or nothing, with `refusal` saying why (not a
// number, not finite, overflowing, a nonzero literal underflowing to zero).
std::optional<double> coordinate(const std::string& word, std::string& refusal);

// A word as a step limit: decimal digits alone, from 1 to max_steps; or
// nothing, with `refusal` saying why.
std::optional<std::uint64_t> step_limit(const std::string& word, std::string& refusal);

// True only if the run from `start` surely reaches `limit` steps with a
// further step still lowering the objective (search_status::step_limit),
// proved from its first sweep's line searches without making them: a far
// start's refusal then costs nothing. False where the proof does not reach,
// which says nothing about the run.
bool proves_step_limit(minimiser::search_point start, std::uint64_t limit);

struct command_line {
    minimiser::search_point start = minimiser::built_in_start;
    bool start_given = false;
    std::vector<std::string> options; // the options given, each one of those accepted
    bool help = false;                // -h or --help
    std::string refusal;              // why the command line is refused; empty if it is not
};

// Reads [OPTION...] [--] [X Y Z], each OPTION one of `accepted`; -h and
// --help are always accepted. X, Y and Z are finite doubles (subnormals
// included); a literal that overflows, or underflows to zero, is refused,
// as is a start whose run takes more than max_steps steps.
command_line parse(int argc, const char* const* argv, const std::vector<std::string>& accepted);

} // namespace tools::arguments
