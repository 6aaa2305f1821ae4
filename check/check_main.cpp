// find_minimum_check: checks a toolchain (compiler, C library, emulator or
// hardware) against the replays' predictions of the search, bit for bit and
// byte for byte.
//
//   find_minimum_check [-v | --verbose]
//
// It decides its long double format from the platform (for IBM
// double-double, also the order in which this build passes the objective's
// additions their operands, from the objective's values at a few points),
// runs the library's search from every start whose run the predictions
// table holds for it, and compares how each run ended, its steps, evaluations,
// decisions (a digest of every line search's direction and steps), the
// point's bits and the printed line with the prediction. One line for each
// start that disagrees, naming the fields that differ (with -v, each field
// of both runs follows), then a summary. Exit status 0: every start agrees;
// 1: one or more disagree, or the report could not be written; 2: it cannot
// tell which prediction applies (an unknown format, a rounding direction
// other than to nearest, long double arithmetic narrower than its format, a
// printf that cannot format the line) or an argument it does not take.

#include "prediction.hpp"
#include "quoted.hpp"
#include "report_check.hpp"
#include <find_minimum/coordinate_search.hpp>
#include <find_minimum/environment.hpp>
#include <find_minimum/objective.hpp>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace check {
namespace {

constexpr const char* program = "find_minimum_check";

// What the replays predict from each start, in each format (`table`), and
// the points that tell double-double's operand orders apart
// (`order_probes`).
#include "predictions.inc"

// The format of this platform's long double, as the table numbers them, or
// -1 for one the table does not cover.
int platform_format()
{
    if (FLT_RADIX != 2) {
        return -1;
    }
    if (LDBL_MANT_DIG == 53 && LDBL_MAX_EXP == 1024) {
        return 0;
    }
    if (LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384) {
        return 1;
    }
    if (LDBL_MANT_DIG == 106 && LDBL_MAX_EXP == 1024) {
        return 2;
    }
    if (LDBL_MANT_DIG == 113 && LDBL_MAX_EXP == 16384) {
        return 3;
    }
    return -1;
}

// A double in C's hexadecimal notation, from its bits: the C library's %a
// is not everywhere (newlib's prints "a").
std::string hex(double v)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    const bool negative = (b >> 63U) != 0;
    const auto biased = static_cast<int>((b >> 52U) & 0x7ffU);
    const std::uint64_t fraction = b & ((std::uint64_t{1} << 52U) - 1);
    std::string out = negative ? "-" : "";
    if (biased == 0x7ff) {
        return out + (fraction == 0 ? "inf" : "nan");
    }
    if (biased == 0 && fraction == 0) {
        return out + "0x0p+0";
    }
    char text[48];
    const int exponent = biased == 0 ? -1022 : biased - 1023;
    // The fraction's 13 hex digits in two pieces: unsigned long may be 32 bits.
    static_cast<void>(std::snprintf(text, sizeof text, "0x%d.%05lx%08lx", biased == 0 ? 0 : 1,
                                    static_cast<unsigned long>(fraction >> 32U),
                                    static_cast<unsigned long>(fraction & 0xffffffffUL)));
    std::string digits = text;
    while (digits.back() == '0') {
        digits.pop_back();
    }
    if (digits.back() == '.') {
        digits.pop_back();
    }
    static_cast<void>(std::snprintf(text, sizeof text, "p%+d", exponent));
    return out + digits + text;
}

std::string point_text(const minimiser::search_point& p)
{
    return "(" + hex(p.x) + ", " + hex(p.y) + ", " + hex(p.z) + ")";
}

// The report line for a point, formatted by this C library's printf, as the
// program prints it; empty where the printf cannot format it.
std::string line_of(const minimiser::search_point& p)
{
    char line[minimiser::detail::report_capacity];
    const std::size_t length = minimiser::detail::checked_report(minimiser::detail::format_report, line, p.x, p.y, p.z);
    return {line, length};
}

std::string predicted_line(const char* values)
{
    return std::string(minimiser::detail::report_opening) + values + minimiser::detail::report_closing;
}

// The line without its line feed and carriage return, for one line of text.
std::string shown(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return "\"" + line + "\"";
}

std::string ending(char status)
{
    return status == 'l' ? "stopped at the step limit" : "complete";
}

std::string digest_text(std::uint64_t digest)
{
    char text[24];
    // In two halves: unsigned long may be 32 bits.
    static_cast<void>(std::snprintf(text, sizeof text, "%08lx%08lx", static_cast<unsigned long>(digest >> 32U),
                                    static_cast<unsigned long>(digest & 0xffffffffUL)));
    return text;
}

// The objective a start's run evaluates: the library's own. A test of the
// check itself can compile in one fault, FIND_MINIMUM_CHECK_FAULT_ROW and
// FIND_MINIMUM_CHECK_FAULT_EVALUATION: that evaluation of that row's run is
// infinite, so that one comparison goes the other way, and the check must
// say so.
struct check_objective {
    std::size_t row;
#if defined(FIND_MINIMUM_CHECK_FAULT_ROW) && defined(FIND_MINIMUM_CHECK_FAULT_EVALUATION)
    std::uint64_t evaluations = 0;
    long double operator()(double x, double y, double z)
    {
        if (row == FIND_MINIMUM_CHECK_FAULT_ROW && ++evaluations == FIND_MINIMUM_CHECK_FAULT_EVALUATION) {
            return HUGE_VALL;
        }
        return minimiser::objective(x, y, z);
    }
#else
    long double operator()(double x, double y, double z) const
    {
        return minimiser::objective(x, y, z);
    }
#endif
};

// `status`, if everything written to standard output was delivered;
// otherwise 1, after saying why. A buffered write fails only when it is
// flushed, an earlier implicit flush's failure shows only in ferror, and
// some devices report a deferred error only on close: each is checked.
int delivered(int status)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    const int flush_error = errno;
    if (flushed && std::fclose(stdout) == 0) {
        return status;
    }
    const int error = flushed ? errno : flush_error;
    static_cast<void>(
        std::fprintf(stderr, "%s: write error: %s\n", program, error != 0 ? std::strerror(error) : "unknown error"));
    return 1;
}

int refuse(const char* why)
{
    static_cast<void>(std::fprintf(stderr, "%s: %s\n", program, why));
    return 2;
}

int usage(std::FILE* to, int status)
{
    static_cast<void>(std::fprintf(to,
                                   "usage: %s [-v | --verbose]\n"
                                   "Runs the search from every start of its predictions table and compares each\n"
                                   "run with what the replays predict for this platform's long double format.\n"
                                   "Quiet but for a line for each start that disagrees and a summary; -v says a\n"
                                   "line for every start. Exit status 0: all agree; 1: some disagree (or the\n"
                                   "report could not be written); 2: no prediction applies, or bad usage.\n",
                                   program));
    return status;
}

} // namespace
} // namespace check

int main(int argc, char** argv)
{
    using namespace check;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-v") == 0 || std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            return delivered(usage(stdout, 0));
        } else {
            static_cast<void>(std::fprintf(stderr, "%s: takes no argument %s (try --help)\n", program,
                                           text::quoted(argv[i]).c_str()));
            return 2;
        }
    }

    const int format = platform_format();
    char why[200];
    if (format < 0) {
        static_cast<void>(std::snprintf(why, sizeof why,
                                        "long double here (%d significand digits in radix %d, largest exponent "
                                        "%d) is none of the formats the table predicts",
                                        LDBL_MANT_DIG, FLT_RADIX, LDBL_MAX_EXP));
        return refuse(why);
    }
    // The predictions are of round to nearest: another direction is no
    // fault of the toolchain's, and nothing to compare.
    const minimiser::rounding_direction rounding = minimiser::measured_rounding();
    if (rounding != minimiser::rounding_direction::to_nearest) {
        static_cast<void>(std::snprintf(why, sizeof why,
                                        "the floating-point arithmetic rounds %s here, not to nearest: no prediction "
                                        "applies",
                                        minimiser::rounding_direction_name(rounding)));
        return refuse(why);
    }
    const int measured = minimiser::measured_long_double_precision();
    if (measured != LDBL_MANT_DIG) {
        static_cast<void>(std::snprintf(why, sizeof why,
                                        "long double arithmetic rounds to %d bits here, not the %d of its format: "
                                        "no prediction applies",
                                        measured, LDBL_MANT_DIG));
        return refuse(why);
    }
    // The line of the program's own point, which every C library must print
    // with its numbers; one that cannot is no part of a check of the rest.
    const predictions::predicted_run& first = table[0].in[format];
    if (line_of({first.x, first.y, first.z}).empty()) {
        return refuse("the C library's printf cannot format the line's numbers (with newlib-nano, link with -u "
                      "_printf_float)");
    }

    // Double-double: which operand orders this build's objective takes, from
    // its values at the probes; a row whose orders part is judged by the
    // run of this one.
    const unsigned char orders = predictions::measured_operand_orders(
        order_probes, sizeof order_probes / sizeof order_probes[0],
        [](double x, double y, double z) { return minimiser::objective(x, y, z); });
    if (orders == 0) {
        return refuse("the objective's values here are those of no order of libgcc's double-double operations: no "
                      "prediction applies");
    }
    std::string order_text;
    if (format == 2) {
        for (int order = 0; order < predictions::operand_orders; ++order) {
            if (((static_cast<unsigned>(orders) >> static_cast<unsigned>(order)) & 1U) != 0) {
                order_text += (order_text.empty() ? ", operand order " : " or ") + std::to_string(order);
            }
        }
    }

    const bool exact_printf = predictions::printf_writes_exact_decimals();
    unsigned long predicted = 0;
    unsigned long disagree = 0;
    for (const predictions::prediction& p : table) {
        const predictions::predicted_run* const predicted_run = predictions::predicted_for(p, format, orders);
        const minimiser::search_point start{p.x, p.y, p.z};
        if (predicted_run == nullptr) {
            if (verbose) {
                std::printf("start %s: not predicted in this format\n", point_text(start).c_str());
            }
            continue;
        }
        const predictions::predicted_run& want = *predicted_run;
        ++predicted;
        std::uint64_t digest = predictions::digest_basis;
        const auto got = minimiser::coordinate_search(check_objective{static_cast<std::size_t>(&p - table)}, start,
                                                      predictions::digester{&digest}, p.step_limit);
        const char status = got.status == minimiser::search_status::step_limit ? 'l' : 'c';
        const std::string line = line_of(got.point);
        const std::string want_line = exact_printf ? predicted_line(want.values) : line_of({want.x, want.y, want.z});
        // Each field the run must match: its name, and the two as shown.
        const std::string printed = line.empty() ? "(the C library's printf cannot format it)" : shown(line);
        const struct {
            const char* name;
            bool same;
            std::string predicted;
            std::string got;
        } fields[] = {
            {"end", status == want.status, ending(want.status), ending(status)},
            {"steps", got.steps == want.steps, std::to_string(want.steps), std::to_string(got.steps)},
            {"evaluations", got.evaluations == want.evaluations, std::to_string(want.evaluations),
             std::to_string(got.evaluations)},
            {"decisions", digest == want.digest, digest_text(want.digest), digest_text(digest)},
            {"point",
             predictions::same_double_bits(got.point.x, want.x) && predictions::same_double_bits(got.point.y, want.y) &&
                 predictions::same_double_bits(got.point.z, want.z),
             point_text({want.x, want.y, want.z}), point_text(got.point)},
            {"line", line == want_line, shown(want_line), printed},
        };
        std::string differing;
        std::string all;
        for (const auto& f : fields) {
            if (!f.same) {
                differing += std::string(differing.empty() ? "" : "; ") + f.name + ": predicted " + f.predicted +
                             ", got " + f.got;
            }
            all += "\n    " + std::string(f.name) + (f.same ? ": " : ": predicted ") + f.predicted +
                   (f.same ? "" : ", got " + f.got);
        }
        if (!differing.empty()) {
            ++disagree;
            std::printf("start %s: %s\n", point_text(start).c_str(), differing.c_str());
            if (verbose) {
                std::printf("  the run from it:%s\n", all.c_str());
            }
        } else if (verbose) {
            std::printf("start %s: agrees\n", point_text(start).c_str());
        }
    }
    std::printf("%s: %s long double (%d-bit significand%s): %lu of %lu starts predicted, %lu disagree\n", program,
                predictions::predicted_format_name(format), LDBL_MANT_DIG, order_text.c_str(), predicted,
                static_cast<unsigned long>(sizeof table / sizeof table[0]), disagree);
    // A report that was not delivered is no report.
    return delivered(disagree == 0 ? 0 : 1);
}
