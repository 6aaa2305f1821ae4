// find_minimum_margins: how much precision the search's decisions need.
//
//   find_minimum_margins [--json] [X Y Z]
//
// Analyses the run from the built-in start, or from (X, Y, Z), and prints a
// report, or with --json one JSON object. Bad input: one line on standard
// error, exit status 2, nothing on standard output.

#include "close_stdout.hpp"
#include "margins.hpp"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace minimiser;
using namespace minimiser::margins;

constexpr const char* program = "find_minimum_margins";

int refuse(const std::string& why)
{
    static_cast<void>(std::fprintf(stderr, "%s: %s (try --help)\n", program, why.c_str()));
    return 2;
}

void usage()
{
    std::printf("usage: %s [--json] [X Y Z]\n"
                "Reports the margins of every comparison the search makes from the built-in\n"
                "start (-0.2, 0.3, 0.2) or from (X, Y, Z), the least precision that keeps the\n"
                "run and the least that the forward error bound certifies.\n",
                program);
}

// A whole word that is a finite number in C's syntax, or nothing.
std::optional<double> parse_number(const char* word)
{
    if (*word == '\0' || std::strchr(" \t\n\v\f\r", *word) != nullptr) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(word, &end);
    if (*end != '\0' || !std::isfinite(v) || errno == ERANGE) {
        return std::nullopt;
    }
    return v;
}

std::string where(const comparison& c)
{
    std::string s = "sweep " + std::to_string(c.sweep) + ", " + axis_name(c.along) + ", ";
    return c.kind == comparison_kind::probe ? s + "probe" : s + "walk attempt " + std::to_string(c.attempt);
}

void print_text(const report& r)
{
    std::printf("Margins of the search from (%.17g, %.17g, %.17g)\n", r.start.x, r.start.y, r.start.z);
    std::printf("long double: %d significand bits\n\n", LDBL_MANT_DIG);
    std::printf("comparisons                %llu\n", static_cast<unsigned long long>(r.comparisons));
    std::printf("ties                       %llu (not counted in the margin, not covered by the certificate)\n",
                static_cast<unsigned long long>(r.ties));
    if (r.closest) {
        std::printf("smallest relative margin   %.6e, at %s\n", static_cast<double>(r.min_relative_margin),
                    where(*r.closest).c_str());
    } else {
        std::printf("smallest relative margin   none: every comparison is a tie\n");
    }
    std::printf("least precision observed   %d bits (every precision from it up to %d keeps the run)\n",
                r.least_observed, long_double_precision());
    if (r.least_certified) {
        std::printf("least precision certified  %d bits (gamma_4 forward error bound)\n", *r.least_certified);
    } else {
        std::printf("least precision certified  none up to 256 bits\n");
    }
    std::printf("printed values' distance to a change of their 8 decimals, in ulps:\n");
    const double v[] = {r.end.x, r.end.y, r.end.z};
    const char* names[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        std::printf("  %s = %.8f  %s\n", names[i], v[i], r.boundary[static_cast<std::size_t>(i)].c_str());
    }
}

void print_json(const report& r)
{
    std::printf(R"({"comparisons": %llu, "ties": %llu, )", static_cast<unsigned long long>(r.comparisons),
                static_cast<unsigned long long>(r.ties));
    if (r.closest) {
        const comparison& c = *r.closest;
        std::printf(R"("min_relative_margin": %.17g, )", static_cast<double>(r.min_relative_margin));
        std::printf(R"("min_margin_at": {"sweep": %d, "coordinate": "%s", "comparison": "%s", "attempt": %d}, )",
                    c.sweep, axis_name(c.along), kind_name(c.kind), c.attempt);
    } else {
        std::printf(R"("min_relative_margin": null, "min_margin_at": null, )");
    }
    std::printf(R"("least_precision_observed": %d, )", r.least_observed);
    if (r.least_certified) {
        std::printf(R"("least_precision_certified": %d, )", *r.least_certified);
    } else {
        std::printf(R"("least_precision_certified": null, )");
    }
    std::printf(R"("boundary_ulps": {"x": %s, "y": %s, "z": %s}})"
                "\n",
                r.boundary[0].c_str(), r.boundary[1].c_str(), r.boundary[2].c_str());
}

} // namespace

int main(int argc, char** argv)
{
    bool json = false;
    std::vector<double> numbers;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strcmp(word, "--json") == 0) {
            json = true;
        } else if (std::strcmp(word, "--help") == 0) {
            usage();
            return close_stdout(program);
        } else if (const std::optional<double> v = parse_number(word)) {
            numbers.push_back(*v);
        } else if (word[0] == '-' && word[1] != '\0') {
            return refuse(std::string("unknown option '") + word + "'");
        } else {
            return refuse(std::string("not a finite number: '") + word + "'");
        }
    }
    if (!numbers.empty() && numbers.size() != 3) {
        return refuse("expected three numbers X Y Z for the start, got " + std::to_string(numbers.size()));
    }
    const search_point start =
        numbers.empty() ? search_point{-0.2, 0.3, 0.2} : search_point{numbers[0], numbers[1], numbers[2]};

    const report r = analyse(start);
    if (json) {
        print_json(r);
    } else {
        print_text(r);
    }
    return close_stdout(program);
}
