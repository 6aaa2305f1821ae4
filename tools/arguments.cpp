#include "arguments.hpp"

#include <find_minimum/find_minimum.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace tools::arguments {

namespace {

// A whole word that is a number in C's syntax, as the double it denotes;
// subnormal values included. Otherwise why it is not a start coordinate.
struct number {
    std::optional<double> value;
    std::string problem;
    bool numeric = false; // the whole word is in a number's syntax, finite or not
};

number parse_number(const char* word)
{
    if (*word == '\0' || std::strchr(" \t\n\v\f\r", *word) != nullptr) {
        return {std::nullopt, "not a number: " + quoted(word)};
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(word, &end);
    const bool range_error = errno == ERANGE;
    if (*end != '\0' || end == word) {
        return {std::nullopt, "not a number: " + quoted(word)};
    }
    if (!std::isfinite(v)) {
        if (range_error) {
            return {std::nullopt, quoted(word) + " overflows: the largest double is 1.7976931348623157e+308", true};
        }
        return {std::nullopt, "not a finite number: " + quoted(word), true};
    }
    // C sets ERANGE for a subnormal result too, which is a valid start; only
    // a nonzero literal that comes out as zero has lost its value.
    if (range_error && std::fpclassify(v) == FP_ZERO) {
        return {std::nullopt,
                quoted(word) + " underflows to zero: the least positive double is 4.9406564584124654e-324", true};
    }
    return {v, "", true};
}

// Empty if the run from `start` takes at most max_steps steps, else the
// refusal; the search itself stops at the limit, so this costs at most
// about 2 max_steps evaluations however far the start is.
std::string too_far(minimiser::search_point start)
{
    if (minimiser::minimise(start, max_steps).status != minimiser::search_status::step_limit) {
        return "";
    }
    const double distance = std::sqrt(start.x * start.x + start.y * start.y + start.z * start.z);
    char text[256];
    static_cast<void>(std::snprintf(text, sizeof text,
                                    "the run from (%.17g, %.17g, %.17g), at distance %.6g from the minimum, "
                                    "takes more than %llu steps, the most the tools follow",
                                    start.x, start.y, start.z, distance, static_cast<unsigned long long>(max_steps)));
    return text;
}

} // namespace

std::optional<double> coordinate(const std::string& word, std::string& refusal)
{
    const number n = parse_number(word.c_str());
    refusal = n.problem;
    return n.value;
}

std::optional<std::uint64_t> step_limit(const std::string& word, std::string& refusal)
{
    // Digits alone, compared as text before any conversion: strtoull would
    // take "-5" as 2^64 - 5 and "abc" as 0.
    const std::string most = std::to_string(max_steps);
    const bool digits = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
    const std::string value = digits ? word.substr(std::min(word.find_first_not_of('0'), word.size())) : "";
    if (!digits || value.empty() || value.size() > most.size() || (value.size() == most.size() && value > most)) {
        refusal = "not a step limit from 1 to " + most + ": " + quoted(word);
        return std::nullopt;
    }
    refusal.clear();
    return std::stoull(value);
}

command_line parse(int argc, const char* const* argv, const std::vector<std::string>& accepted)
{
    command_line c;
    bool options_done = false;
    std::vector<double> numbers;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (!options_done && std::strcmp(word, "--") == 0) {
            options_done = true;
            continue;
        }
        if (!options_done && (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0)) {
            c.help = true;
            return c;
        }
        if (!options_done && std::find(accepted.begin(), accepted.end(), word) != accepted.end()) {
            c.options.emplace_back(word);
            continue;
        }
        const number n = parse_number(word);
        if (n.value) {
            numbers.push_back(*n.value);
        } else if (!options_done && !n.numeric && word[0] == '-' && word[1] != '\0' &&
                   std::strchr("0123456789.", word[1]) == nullptr) {
            c.refusal = "unknown option " + quoted(word);
            return c;
        } else {
            c.refusal = n.problem;
            return c;
        }
    }
    if (!numbers.empty() && numbers.size() != 3) {
        c.refusal = "expected three numbers X Y Z for the start, got " + std::to_string(numbers.size());
        return c;
    }
    if (!numbers.empty()) {
        c.start = {numbers[0], numbers[1], numbers[2]};
        c.start_given = true;
    }
    c.refusal = too_far(c.start);
    return c;
}

} // namespace tools::arguments
