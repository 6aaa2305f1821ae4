// find_minimum_margins: how much precision the search's decisions need, and
// the line each long double format prints.
//
//   find_minimum_margins [--json] [--] [X Y Z]
//
// Analyses the run from the built-in start, or from (X, Y, Z), and prints a
// report, or with --json one JSON object. Bad input, a start whose run is
// too long to analyse, or long double arithmetic narrower than its format:
// one line on standard error, exit status 2, nothing on standard output. A
// run of the tool's that is not the library's, or a replay of this
// platform's format that is not the program's run: status 3. A report that
// cannot be written: status 1.

#include "arguments.hpp"
#include "close_stdout.hpp"
#include "exact.hpp"
#include "margins.hpp"
#include "replay.hpp"
#include <find_minimum/find_minimum.hpp>
#include <find_minimum/report.hpp>

#include <cfloat>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
// Windows spells these POSIX calls with a leading underscore. Mapping the names here lets main
// write its terminal check once for both platforms.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

using namespace tools;
using namespace tools::margins;
using minimiser::search_point;

constexpr const char* program = "find_minimum_margins";

// Returns the exit status 2 as well as writing the reason, so main can end with `return
// refuse(...)`. It writes to standard error only, which keeps standard output empty for whoever
// reads the report or the JSON object from it.
int refuse(const std::string& why)
{
    static_cast<void>(std::fprintf(stderr, "%s: %s (try --help)\n", program, why.c_str()));
    return 2;
}

// The step limit is printed from arguments::max_steps, but the distances 191 and 382 are written
// by hand: change them when the limit changes. The exit statuses listed must also stay in step
// with what refuse and main return.
void usage()
{
    std::printf("usage: %s [--json] [--] [X Y Z]\n"
                "Reports the margins of every comparison the search makes from the built-in\n"
                "start (-0.2, 0.3, 0.2) or from (X, Y, Z), the least precision that keeps the\n"
                "run, the least that the forward error bound certifies, and the line each long\n"
                "double format prints, by exact replay. A start whose run takes more than\n"
                "%llu steps is refused: that is about 191 from the minimum along x, 382\n"
                "along y or z. Options: --json prints one JSON object; -h, --help prints this.\n"
                "Exit status: 0 reported; 1 the report could not be written; 2 bad input, a\n"
                "start too far or beyond the exact arithmetic's reach, or long double\n"
                "arithmetic narrower than its format; 3 the tool's run or its replay of this\n"
                "platform's format is not the program's.\n",
                program, static_cast<unsigned long long>(arguments::max_steps));
}

// Works on its own copy and strips from the back until neither character is left, so "a\r\n" and
// "a\n" both give "a". The empty test must come first, because back() on an empty string is
// undefined. The caller can then add its own note on the same line.
std::string without_line_end(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

// "2^-27 to 2^-1"
std::string magnitudes(const report& r)
{
    // The two ends are rounded outward so that the printed range encloses the values: the least
    // uses top() - 1, the greatest uses top() itself. The upper exponent is therefore one more
    // than the greatest_exponent that print_json gives for the same run.
    const int least = exact::from_long_double(r.least_magnitude).top() - 1;
    const int greatest = exact::from_long_double(r.greatest_magnitude).top();
    return "2^" + std::to_string(least) + " to 2^" + std::to_string(greatest);
}

void print_certificate(const report& r)
{
    // Without a certificate there is no precision to print and the reason stands in its place.
    // Returning here also keeps the dereference below and the call to magnitudes to runs that have
    // a certificate.
    if (!r.least_certified) {
        std::printf("least precision certified  none: %s\n", r.uncertified_because.c_str());
        return;
    }
    const std::string p = bits(*r.least_certified);
    std::printf("least precision certified  %s: the gamma_4 forward error bound proves that every decision of\n"
                "                           this run, at the points it visits, comes out the same in any IEEE\n"
                "                           format of at least %s whose normal range holds the run's terms and\n"
                "                           values (from %s here). binary64's range %s them.\n"
                "                           A format's own run may visit other points, as its coordinates\n"
                "                           round in its own arithmetic: what it prints is the replays' to say.\n",
                p.c_str(), p.c_str(), magnitudes(r).c_str(),
                within_range(r, DBL_MIN_EXP - 1, DBL_MAX_EXP - 1) ? "holds" : "does not hold");
}

void print_observed(const report& r)
{
    const int widest = long_double_precision();
    // No value here means that even the first rerun, at the widest precision, changed the moves,
    // so there is no kept precision to name.
    if (!r.least_observed) {
        std::printf("least precision observed   none: rounding the objective's operations to %s, the widest\n"
                    "                           rerun, already changes the run's moves\n",
                    bits(widest).c_str());
        return;
    }
    const int least = *r.least_observed;
    // The search down stops at the first precision that changes the run, so the one just below the
    // least kept is where the moves change: a least of 25 bits reads "at 24 bits the moves
    // change". A least of 1 has nothing below it and needs the other wording.
    const std::string changes =
        least > 1 ? "at " + bits(least - 1) + " the moves change" : "no precision down to 1 bit changes the moves";
    // The starting point of the reruns depends on the certificate. Certified at 30 bits, say, they
    // start from 29, as 30 and up are already proven. With no certificate, or one wider than long
    // double's own precision, they are reported as starting from that precision.
    if (r.least_certified && *r.least_certified <= widest) {
        std::printf("least precision observed   %s: rerun from %s down (%d reruns), the run keeps its moves from\n"
                    "                           %s up (and from %s up the certificate proves it); %s\n",
                    bits(least).c_str(), bits(*r.least_certified - 1).c_str(), r.reruns, bits(least).c_str(),
                    bits(*r.least_certified).c_str(), changes.c_str());
    } else {
        std::printf("least precision observed   %s: rerun from %s down (%d reruns), the run keeps its moves from\n"
                    "                           %s up; %s\n",
                    bits(least).c_str(), bits(widest).c_str(), r.reruns, bits(least).c_str(), changes.c_str());
    }
}

void print_lines(const report& r)
{
    std::printf("the line each long double format prints, by exact replay:\n");
    const std::optional<replay::format> own = replay::platform_format();
    for (const replay::format f : replay::formats) {
        // The format's enumerator value is the index into the report's four lines, so the
        // enumeration and the order of that array must agree.
        const format_line& l = r.lines[static_cast<std::size_t>(f)];
        const bool is_own = own && f == *own;
        if (l.line.empty()) {
            std::printf("  %-14s not certain: %s\n", replay::format_name(f), l.not_certain.c_str());
        } else {
            // The note that this is the program's line needs both conditions: the format is this
            // platform's and the replayed text equals the program's, line end included. The line
            // ends are stripped only for printing.
            std::printf("  %-14s%s%s\n", replay::format_name(f), without_line_end(l.line).c_str(),
                        is_own && l.line == r.program_line ? "  (this platform's format: the program's line)" : "");
        }
    }
    // Even where the replay cannot settle this platform's format, the program did run here and
    // gave a line. It is shown separately so that it isn't taken for a certain prediction.
    if (own && r.lines[static_cast<std::size_t>(*own)].line.empty()) {
        std::printf("  %-14s%s  (the program's own line, from its own run)\n", "this platform",
                    without_line_end(r.program_line).c_str());
    }
    const std::size_t unknown = lines_not_certain(r);
    // size_t is not unsigned long on every platform, so the count is cast to match %lu. It is at
    // most 4, so nothing is lost.
    std::printf("lines not certain          %lu of 4\n", static_cast<unsigned long>(unknown));
}

void print_text(const report& r)
{
    // 17 significant digits are enough to read a double back exactly, so the printed start can be
    // passed in again to repeat the run.
    std::printf("Margins of the search from (%.17g, %.17g, %.17g)\n", r.start.x, r.start.y, r.start.z);
    std::printf("long double: %d significand bits\n\n", LDBL_MANT_DIG);
    std::printf("comparisons                %llu (%llu probes, %llu walk attempts)\n",
                static_cast<unsigned long long>(r.comparisons), static_cast<unsigned long long>(r.probes),
                static_cast<unsigned long long>(r.comparisons - r.probes));
    std::printf("ties                       %llu (not counted in the margin, not covered by any certificate)\n",
                static_cast<unsigned long long>(r.ties));
    if (r.out_of_range > 0) {
        std::printf(
            "out of range               %llu (a value outside long double's normal range: no margin, no bound)\n",
            static_cast<unsigned long long>(r.out_of_range));
    }
    // With no closest comparison, the branches below say why. The two pure cases are tested first,
    // so the last is left with a mixture, such as 3 ties and 2 out of range among 5 comparisons.
    if (r.closest) {
        std::printf("smallest relative margin   %.6e, at %s\n", r.min_relative_margin, where(*r.closest).c_str());
    } else if (r.out_of_range == r.comparisons) {
        std::printf("smallest relative margin   none: every comparison is out of long double's normal range\n");
    } else if (r.ties == r.comparisons) {
        std::printf("smallest relative margin   none: every comparison is a tie\n");
    } else {
        std::printf("smallest relative margin   none: every comparison is a tie or out of range\n");
    }
    print_observed(r);
    print_certificate(r);
    std::printf("printed values' distance to a change of their text, in ulps:\n");
    const double v[] = {r.end.x, r.end.y, r.end.z};
    const char* names[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        // Uses the same number of decimals as the report line, since the distance beside it is to
        // a change of exactly this text.
        std::printf("  %s = %.*f  %s\n", names[i], minimiser::report_decimals, v[i],
                    r.boundary[static_cast<std::size_t>(i)].c_str());
    }
    print_lines(r);
    std::printf("verdict: %s\n", verdict(r).c_str());
}

// Text as a JSON string: the report lines' line feed and carriage return,
// and anything else JSON escapes.
std::string json_string(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Plain char may be signed, and a byte such as 0xC3 would then be negative and pass the
        // test for control characters below. As unsigned it is 195 and is copied unchanged, which
        // keeps multi-byte text whole.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            static_cast<void>(std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(byte)));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// In a format_line an empty text means "does not apply", so it becomes a bare null and not an
// empty string. The lines and the reasons can then be read as complements.
std::string json_or_null(const std::string& text)
{
    return text.empty() ? "null" : json_string(text);
}

void print_json(const report& r)
{
    // The object is printed in pieces, each ending in a comma and a space, so every branch below
    // must print its keys, with null where there is no value. Leaving a piece out would drop keys
    // that readers expect.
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
    if (r.least_observed) {
        std::printf(R"("least_precision_observed": %d, )", *r.least_observed);
    } else {
        std::printf(R"("least_precision_observed": null, )");
    }
    if (r.least_certified) {
        std::printf(R"("least_precision_certified": %d, "uncertified_because": null, )", *r.least_certified);
    } else {
        std::printf(R"("least_precision_certified": null, "uncertified_because": %s, )",
                    json_string(r.uncertified_because).c_str());
    }
    // The magnitudes stay 0 unless every term and value was in long double's normal range, so a
    // positive least one shows that both are set.
    if (r.least_magnitude > 0) {
        std::printf(R"("magnitudes": {"least_exponent": %d, "greatest_exponent": %d}, )",
                    exact::from_long_double(r.least_magnitude).top() - 1,
                    exact::from_long_double(r.greatest_magnitude).top() - 1);
    } else {
        std::printf(R"("magnitudes": null, )");
    }
    // The distances go in without quotes: boundary_ulps gives plain decimal text that is valid as
    // a JSON number.
    std::printf(R"("boundary_ulps": {"x": %s, "y": %s, "z": %s}, )", r.boundary[0].c_str(), r.boundary[1].c_str(),
                r.boundary[2].c_str());
    std::printf(R"("program_line": %s, )", json_or_null(r.program_line).c_str());
    // Empty before the first entry and a comma after it, so that no comma leads or trails. It is
    // reset before the second object for the same reason.
    const char* separator = "";
    std::printf(R"("lines": {)");
    for (const replay::format f : replay::formats) {
        const format_line& l = r.lines[static_cast<std::size_t>(f)];
        std::printf(R"(%s"%s": %s)", separator, replay::format_name(f), json_or_null(l.line).c_str());
        separator = ", ";
    }
    separator = "";
    std::printf(R"(}, "lines_not_certain_because": {)");
    for (const replay::format f : replay::formats) {
        const format_line& l = r.lines[static_cast<std::size_t>(f)];
        std::printf(R"(%s"%s": %s)", separator, replay::format_name(f), json_or_null(l.not_certain).c_str());
        separator = ", ";
    }
    // The line feed is a separate ordinary literal, because a raw string would print the backslash
    // and the n as they stand.
    std::printf(R"(}, "lines_not_certain": %lu, "same_line_in_every_format": %s, "verdict": %s})"
                "\n",
                static_cast<unsigned long>(lines_not_certain(r)), same_line_in_every_format(r) ? "true" : "false",
                json_string(verdict(r)).c_str());
}

// On a terminal, which precision the analysis has got to; a line that the
// next overwrites, cleared at the end.
void show_progress(int precision, int from)
{
    // The carriage return goes back to the start of the line without a new one. The trailing space
    // matters when the number loses a digit: going from 10 to 9 shortens the text by one, and the
    // space covers the last digit left from before.
    static_cast<void>(
        std::fprintf(stderr, "\r%s: rerunning the search at %d bits, down from %d ", program, precision, from));
    // The text has no line feed to push it out, so it is flushed to show while the rerun is still
    // going.
    static_cast<void>(std::fflush(stderr));
}

} // namespace

// The analysis finishes before any of the report is printed, so a refusal or a fault leaves
// standard output empty. Both outputs, and the help, end in close_stdout, whose result is the exit
// status, so that a failed write is not reported as success.
int main(int argc, char** argv)
{
    // Set before anything else runs, so that the name is in place before any exact arithmetic is
    // used.
    tools::exact::refusing_tool = program;
    const arguments::command_line c = arguments::parse(argc, argv, {"--json"});
    if (c.help) {
        usage();
        return minimiser::close_stdout(program);
    }
    if (!c.refusal.empty()) {
        return refuse(c.refusal);
    }
    // Only --json is accepted by the parse above, so any option present must be it. Adding a
    // second option means testing for each by name.
    const bool json = !c.options.empty();

    // The bound's unit roundoff is that of long double's format; arithmetic
    // that rounds to fewer bits would void every proof.
    const int measured = measured_long_double_precision();
    if (measured != LDBL_MANT_DIG) {
        return refuse("long double arithmetic rounds to " + std::to_string(measured) + " bits here, not the " +
                      std::to_string(LDBL_MANT_DIG) +
                      " of its format: the analysis assumes the format's, and would prove nothing");
    }

    // The test is on standard error, where the progress goes, so redirecting the report to a file
    // still shows it. When standard error is itself redirected, an empty callback keeps the
    // carriage returns out of the log.
    const bool on_terminal = isatty(fileno(stderr)) != 0;
    const report r = analyse(c.start, on_terminal ? progress_callback(show_progress) : progress_callback());
    if (on_terminal) {
        // Overwrites the progress line with 72 blanks and returns to its start. With three-digit
        // precisions that line is 70 columns wide, so a longer tool name or message needs a larger
        // width here.
        static_cast<void>(std::fprintf(stderr, "\r%*s\r", 72, ""));
    }
    // A run or a replay that is not the program's predicts nothing: an error
    // of its own, never a wrong prediction.
    if (!r.fault.empty()) {
        static_cast<void>(std::fprintf(stderr, "%s: %s\n", program, r.fault.c_str()));
        return 3;
    }
    if (json) {
        print_json(r);
    } else {
        print_text(r);
    }
    return minimiser::close_stdout(program);
}
