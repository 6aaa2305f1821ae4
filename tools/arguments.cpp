#include "arguments.hpp"

#include <find_minimum/coordinate_search.hpp>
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
// refusal. Where the first sweep's walks prove it, that costs nothing;
// otherwise the search itself stops at the limit, so this costs at most
// about 2 max_steps evaluations however far the start is.
std::string too_far(minimiser::search_point start)
{
    if (!proves_step_limit(start, max_steps) &&
        minimiser::minimise(start, max_steps).status != minimiser::search_status::step_limit) {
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

// A walk of n attempts, each of which lowers the objective, takes n steps,
// the last of them beyond a limit of n - 1; so a line search of the first
// sweep whose every one of limit + 1 attempts is sure to lower it reaches
// the limit, whatever the line searches before it took (fewer steps than
// the limit, or they reached it themselves).
//
// Along one coordinate t, with the other two fixed, f is A t^2 + B t + C,
// with A = 2 along z and 1 along y and x, least at t* = 0 along z, half
// of x along y and half of y along x. Between two points t and t' on the
// same side of t*, at least `gap` from it, the exact values differ by
// |t - t'| A |t + t' - 2 t*| >= |t - t'| 2 A gap. Each computed value is
// within 8 u (x^2 + y^2 + 2 z^2 + |x y|) of the exact one, which is twice
// Higham's gamma_4 for the objective's four roundings of each term at unit
// roundoff u, plus what underflow may lose. So where that difference is
// more than twice every value's error, the probes choose the way to t*
// and every attempt lowers the objective, until the walk comes within
// `gap` of t*.
//
// The constants hold for every long double the search accepts: u = 2^-50
// is eight times the unit roundoff of 53 bits (round to nearest or not),
// more still of x87's 64 and binary128's 113; IBM double-double's sums
// and products err by some 2^-104 of their operands, and the objective's
// sums are of terms that never cancel (x^2 + y^2 >= 2 |x y|). Each value
// stays within double's range, which every format's covers. What the walk
// has not proved is left to the search itself.
bool proves_step_limit(minimiser::search_point start, std::uint64_t limit)
{
    constexpr double u = 0x1p-50;
    constexpr double underflow = 0x1p-1000; // what one operation may lose to it, at most
    // The step as the search forms it, step_base g in long double: in any
    // format within a few units of the last place of this double product.
    const double step = minimiser::step_base * minimiser::golden_fraction();
    const double step_low = step * (1 - 0x1p-40);
    const double step_high = step * (1 + 0x1p-40);
    const double largest = std::max({std::fabs(start.x), std::fabs(start.y), std::fabs(start.z)});
    if (!(step > 0) || !(largest <= 0x1p300) || limit > (std::uint64_t{1} << 40) ||
        minimiser::measured_long_double_precision() < minimiser::least_search_precision) {
        return false;
    }
    const double attempts = static_cast<double>(limit) + 1;
    // How far a step may miss the step: its sum's roundings, to long double
    // and then to double, at any coordinate the walks reach.
    const double slip = 4 * u * (largest + 2 * attempts * step_high) + 0x1p-1074;
    if (!(slip <= step_low / 4)) {
        return false;
    }
    // How far `attempts` attempts go, at most: the probes are nearer.
    const double reach = attempts * (step_high + slip);

    struct range {
        double centre;
        double radius;
        double largest() const { return std::fabs(centre) + radius; }
    };
    range x{start.x, 0};
    range y{start.y, 0};
    range z{start.z, 0};
    for (range* moving : {&z, &y, &x}) {
        // Before its own line search, the moving coordinate is still the start's.
        range least{0, 0}; // where f is least along it: along z, 0
        if (moving == &y) {
            least = {x.centre / 2, x.radius / 2};
        } else if (moving == &x) {
            least = {y.centre / 2, y.radius / 2};
        }
        const double gap = std::fabs(moving->centre - least.centre) - least.radius - reach;
        const double a = moving == &z ? 2 : 1;
        const double mx = x.largest() + (moving == &x ? reach : 0);
        const double my = y.largest() + (moving == &y ? reach : 0);
        const double mz = z.largest() + (moving == &z ? reach : 0);
        const double error = 8 * u * (mx * mx + my * my + 2 * mz * mz + mx * my) + 16 * underflow;
        const double least_difference = (step_low - slip) * 2 * a * gap;
        // Twice what is needed, for this bound's own roundings.
        if (gap > 0 && least_difference > 4 * error) {
            return true;
        }
        // Had it taken as many steps as the limit, the run would reach it.
        moving->radius = reach;
    }
    return false;
}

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
