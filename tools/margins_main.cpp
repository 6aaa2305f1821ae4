// find_minimum_margins: how much precision the search's decisions need.
//
//   find_minimum_margins [--json] [--] [X Y Z]
//
// Analyses the run from the built-in start, or from (X, Y, Z), and prints a
// report, or with --json one JSON object. Bad input, a start whose run is
// too long to analyse, or long double arithmetic narrower than its format:
// one line on standard error, exit status 2, nothing on standard output. A
// replay of this platform's format that is not its own run: status 3.

#include "close_stdout.hpp"
#include "margins.hpp"
#include "replay.hpp"
#include <find_minimum/find_minimum.hpp>
#include <find_minimum/report.hpp>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

using namespace tools;
using namespace tools::margins;
using minimiser::close_stdout;
using minimiser::search_point;

constexpr const char* program = "find_minimum_margins";

int refuse(const std::string& why)
{
    static_cast<void>(std::fprintf(stderr, "%s: %s (try --help)\n", program, why.c_str()));
    return 2;
}

void usage()
{
    std::printf("usage: %s [--json] [--] [X Y Z]\n"
                "Reports the margins of every comparison the search makes from the built-in\n"
                "start (-0.2, 0.3, 0.2) or from (X, Y, Z), the least precision that keeps the\n"
                "run, the least that the forward error bound certifies, and the line each long\n"
                "double format prints, by exact replay. A start whose run takes more than\n"
                "%llu steps is refused: that is about 191 from the minimum along x, 382\n"
                "along y or z. Options: --json prints one JSON object; -h, --help prints this.\n",
                program, static_cast<unsigned long long>(max_analysed_steps));
}

// A whole word that is a number in C's syntax, as the double it denotes;
// subnormal values included. Otherwise why it is not a start coordinate.
struct parsed {
    std::optional<double> value;
    std::string problem;
    bool numeric = false; // the whole word is in a number's syntax, finite or not
};

parsed parse_number(const char* word)
{
    if (*word == '\0' || std::strchr(" \t\n\v\f\r", *word) != nullptr) {
        return {std::nullopt, std::string("not a number: '") + word + "'"};
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(word, &end);
    const bool range_error = errno == ERANGE;
    if (*end != '\0' || end == word) {
        return {std::nullopt, std::string("not a number: '") + word + "'"};
    }
    if (!std::isfinite(v)) {
        if (range_error) {
            return {std::nullopt,
                    std::string("'") + word + "' overflows: the largest double is 1.7976931348623157e+308", true};
        }
        return {std::nullopt, std::string("not a finite number: '") + word + "'", true};
    }
    // C sets ERANGE for a subnormal result too, which is a valid start; only
    // a nonzero literal that comes out as zero has lost its value.
    if (range_error && std::fpclassify(v) == FP_ZERO) {
        return {std::nullopt,
                std::string("'") + word + "' underflows to zero: the least positive double is 4.9406564584124654e-324",
                true};
    }
    return {v, "", true};
}

// The line each format prints, and which of them differ from this
// platform's own.
void print_lines(const report& r)
{
    std::printf("the line each long double format prints, by exact replay:\n");
    const std::optional<replay::format> own = replay::platform_format();
    const auto reference = static_cast<std::size_t>(own ? *own : replay::format::binary128);
    bool all_same = true;
    for (const replay::format f : replay::formats) {
        const auto i = static_cast<std::size_t>(f);
        std::string line = r.lines[i];
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        const char* note = "";
        if (i == reference) {
            note = own ? "  (this platform's format, and its own run's line)" : "";
        } else if (r.lines[i] != r.lines[reference]) {
            note = "  (differs)";
            all_same = false;
        }
        std::printf("  %-14s%s%s\n", replay::format_name(f), line.c_str(), note);
        if (!r.line_inexact_because[i].empty()) {
            std::printf("  %-14s  not certain: %s\n", "", r.line_inexact_because[i].c_str());
        }
    }
    if (all_same) {
        std::printf("  the same in every format\n");
    } else {
        std::printf("  the formats marked (differs) print another line than %s from this start\n",
                    replay::format_name(static_cast<replay::format>(reference)));
    }
}

void print_text(const report& r)
{
    std::printf("Margins of the search from (%.17g, %.17g, %.17g)\n", r.start.x, r.start.y, r.start.z);
    std::printf("long double: %d significand bits\n\n", LDBL_MANT_DIG);
    std::printf("comparisons                %llu\n", static_cast<unsigned long long>(r.comparisons));
    std::printf("ties                       %llu (not counted in the margin, not covered by any certificate)\n",
                static_cast<unsigned long long>(r.ties));
    if (r.out_of_range > 0) {
        std::printf(
            "out of range               %llu (a value outside long double's normal range: no margin, no bound)\n",
            static_cast<unsigned long long>(r.out_of_range));
    }
    if (r.closest) {
        std::printf("smallest relative margin   %.6e, at %s\n", r.min_relative_margin, where(*r.closest).c_str());
    } else if (r.out_of_range == r.comparisons) {
        std::printf("smallest relative margin   none: every comparison is out of long double's normal range\n");
    } else if (r.ties == r.comparisons) {
        std::printf("smallest relative margin   none: every comparison is a tie\n");
    } else {
        std::printf("smallest relative margin   none: every comparison is a tie or out of range\n");
    }
    const int widest = long_double_precision();
    if (r.least_certified && *r.least_certified <= widest) {
        // Only the precisions below the certified one were rerun: say so.
        std::printf("least precision observed   %s (every precision from it up to %s keeps the run: rerun up to %s, "
                    "proven above)\n",
                    bits(r.least_observed).c_str(), bits(widest).c_str(), bits(*r.least_certified - 1).c_str());
    } else {
        std::printf("least precision observed   %s (every precision from it up to %s keeps the run)\n",
                    bits(r.least_observed).c_str(), bits(widest).c_str());
    }
    if (r.least_certified) {
        std::printf("least precision certified  %s (gamma_4 forward error bound): every decision of this run, at\n"
                    "                           the coordinates this platform's search visits, comes out the same\n"
                    "                           in any format of at least %s with IEEE rounding; whether another\n"
                    "                           format's coordinates, and so its line, are the same is the replays'\n",
                    bits(*r.least_certified).c_str(), bits(*r.least_certified).c_str());
    } else {
        std::printf("least precision certified  none: %s\n", r.uncertified_because.c_str());
    }
    std::printf("printed values' distance to a change of their text, in ulps:\n");
    const double v[] = {r.end.x, r.end.y, r.end.z};
    const char* names[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        std::printf("  %s = %.*f  %s\n", names[i], minimiser::report_decimals, v[i],
                    r.boundary[static_cast<std::size_t>(i)].c_str());
    }
    print_lines(r);
}

// A report line as a JSON string: its only characters JSON escapes are its
// line feed and carriage return.
std::string json_string(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The reason is the tool's own text, which has no character JSON escapes.
void print_json(const report& r)
{
    std::printf(R"({"long_double_precision": %d, "comparisons": %llu, "ties": %llu, "out_of_range": %llu, )",
                measured_long_double_precision(), static_cast<unsigned long long>(r.comparisons),
                static_cast<unsigned long long>(r.ties), static_cast<unsigned long long>(r.out_of_range));
    if (r.closest) {
        const comparison& c = *r.closest;
        std::printf(R"("min_relative_margin": %.17g, )", r.min_relative_margin);
        std::printf(R"("min_margin_at": {"sweep": %d, "coordinate": "%s", "comparison": "%s", "attempt": %llu}, )",
                    c.sweep, minimiser::axis_name(c.along), kind_name(c.kind),
                    static_cast<unsigned long long>(c.attempt));
    } else {
        std::printf(R"("min_relative_margin": null, "min_margin_at": null, )");
    }
    std::printf(R"("least_precision_observed": %d, )", r.least_observed);
    if (r.least_certified) {
        std::printf(R"("least_precision_certified": %d, "uncertified_because": null, )", *r.least_certified);
    } else {
        std::printf(R"("least_precision_certified": null, "uncertified_because": "%s", )",
                    r.uncertified_because.c_str());
    }
    std::printf(R"("boundary_ulps": {"x": %s, "y": %s, "z": %s}, )", r.boundary[0].c_str(), r.boundary[1].c_str(),
                r.boundary[2].c_str());
    std::printf(R"("lines": {)");
    for (const replay::format f : replay::formats) {
        const auto i = static_cast<std::size_t>(f);
        // A replay that may not be exact predicts nothing.
        const std::string value = r.line_inexact_because[i].empty() ? json_string(r.lines[i]) : "null";
        std::printf(R"(%s"%s": %s)", i == 0 ? "" : ", ", replay::format_name(f), value.c_str());
    }
    std::printf("}}\n");
}

// On a terminal, which precision the analysis has got to; a line that the
// next overwrites, cleared at the end.
void show_progress(int precision, int from)
{
    static_cast<void>(
        std::fprintf(stderr, "\r%s: rerunning the search at %d bits, down from %d ", program, precision, from));
    static_cast<void>(std::fflush(stderr));
}

} // namespace

int main(int argc, char** argv)
{
    bool json = false;
    bool options_done = false;
    std::vector<double> numbers;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (!options_done && std::strcmp(word, "--") == 0) {
            options_done = true;
            continue;
        }
        if (!options_done && std::strcmp(word, "--json") == 0) {
            json = true;
            continue;
        }
        if (!options_done && (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0)) {
            usage();
            return close_stdout(program);
        }
        const parsed p = parse_number(word);
        if (p.value) {
            numbers.push_back(*p.value);
        } else if (!options_done && !p.numeric && word[0] == '-' && word[1] != '\0' &&
                   std::strchr("0123456789.", word[1]) == nullptr) {
            return refuse(std::string("unknown option '") + word + "'");
        } else {
            return refuse(p.problem);
        }
    }
    if (!numbers.empty() && numbers.size() != 3) {
        return refuse("expected three numbers X Y Z for the start, got " + std::to_string(numbers.size()));
    }
    const search_point start =
        numbers.empty() ? minimiser::built_in_start : search_point{numbers[0], numbers[1], numbers[2]};

    if (!steps_within(start, max_analysed_steps)) {
        const double distance = std::sqrt(start.x * start.x + start.y * start.y + start.z * start.z);
        char text[256];
        static_cast<void>(std::snprintf(text, sizeof text,
                                        "the run from (%.17g, %.17g, %.17g), at distance %.6g from the minimum, "
                                        "takes more than %llu steps, the most this tool analyses",
                                        start.x, start.y, start.z, distance,
                                        static_cast<unsigned long long>(max_analysed_steps)));
        return refuse(text);
    }

    // The bound's unit roundoff is that of long double's format; arithmetic
    // rounded to fewer bits (x87 precision control) would void every proof.
    const int measured = measured_long_double_precision();
    if (measured != LDBL_MANT_DIG) {
        return refuse("long double arithmetic rounds to " + std::to_string(measured) +
                      " bits here (x87 precision "
                      "control), not the " +
                      std::to_string(LDBL_MANT_DIG) +
                      " of its format: the analysis "
                      "assumes the format's, and would prove nothing");
    }

    const bool on_terminal = isatty(fileno(stderr)) != 0;
    const report r = analyse(start, on_terminal ? progress_callback(show_progress) : progress_callback());
    if (on_terminal) {
        static_cast<void>(std::fprintf(stderr, "\r%*s\r", 72, ""));
    }
    // A replay that does not match what it can be checked against predicts
    // nothing: an error of its own, never a wrong prediction.
    if (!r.replay_fault.empty()) {
        static_cast<void>(std::fprintf(stderr, "%s: %s\n", program, r.replay_fault.c_str()));
        return 3;
    }
    if (json) {
        print_json(r);
    } else {
        print_text(r);
    }
    return close_stdout(program);
}
