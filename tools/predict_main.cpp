// find_minimum_predict: the predictions table, from the replays.
//
//   find_minimum_predict STARTS
//
// Reads starts, one a line ("X Y Z [limit=N] [everywhere]", in C's number
// syntax; '#' starts a comment), replays the search from each as every long
// double format runs it, and writes the table's rows as C++ initialisers,
// the contents of check/predictions.inc. Every replay is exact, so any
// machine writes the same table. Exit status 2 for a line it cannot read.

#include "arguments.hpp"
#include "close_stdout.hpp"
#include "exact.hpp"
#include "prediction.hpp"
#include "replay.hpp"
#include "report_check.hpp"
#include <find_minimum/report.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using tools::replay::format;
using tools::replay::replayed;

constexpr const char* program = "find_minimum_predict";

// The numbers of a report line: what lies between its words.
std::string values_of(const std::string& line)
{
    const std::string opening = minimiser::detail::report_opening;
    const std::string closing = minimiser::detail::report_closing;
    if (line.size() < opening.size() + closing.size() || line.compare(0, opening.size(), opening) != 0) {
        return "";
    }
    return line.substr(opening.size(), line.size() - opening.size() - closing.size());
}

std::string hex(double v)
{
    char text[64];
    static_cast<void>(std::snprintf(text, sizeof text, "%a", v));
    return text;
}

void print_run(const tools::replay::run& r, bool certain, const char* separator)
{
    const char status = r.status == minimiser::search_status::step_limit ? 'l' : 'c';
    std::printf("     {'%c', %s, %llu, %llu, 0x%016llxULL, %s, %s, %s, \"%s\"}%s\n", status, certain ? "true" : "false",
                static_cast<unsigned long long>(r.steps), static_cast<unsigned long long>(r.evaluations),
                static_cast<unsigned long long>(r.digest), hex(r.point.x).c_str(), hex(r.point.y).c_str(),
                hex(r.point.z).c_str(), values_of(minimiser::report_line(r.point)).c_str(), separator);
}

void print_run(const replayed& replay, const char* separator)
{
    // A replay cut off at the step limit is still exact: the search with
    // that limit is what the row predicts. A double-double run is every
    // machine's where every operand order makes it (cut off or not).
    print_run(replay.result, replay.by_order.size() <= 1, separator);
}

// The run of order 2 (g++'s) where it is not order 0's, or else the next
// that is not: the row holds two of double-double's runs.
const tools::replay::order_run* other_run(const replayed& r)
{
    for (const int order : {2, 1, 3, 4, 5, 6, 7}) {
        for (std::size_t i = 1; i < r.by_order.size(); ++i) {
            if (((static_cast<unsigned>(r.by_order[i].orders) >> static_cast<unsigned>(order)) & 1U) != 0) {
                return &r.by_order[i];
            }
        }
    }
    return nullptr;
}

struct start_line {
    minimiser::search_point start{};
    std::uint64_t limit = tools::arguments::max_steps;
    bool everywhere = false;
    std::string comment;
};

bool read_line(const std::string& text, start_line& out, std::string& problem)
{
    const std::size_t hash = text.find('#');
    std::istringstream words(text.substr(0, hash));
    std::vector<std::string> tokens;
    for (std::string w; words >> w;) {
        tokens.push_back(w);
    }
    if (tokens.size() < 3) {
        problem = "expected X Y Z";
        return false;
    }
    double v[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto value = tools::arguments::coordinate(tokens[static_cast<std::size_t>(i)], problem);
        if (!value) {
            return false;
        }
        v[i] = *value;
    }
    out.start = {v[0], v[1], v[2]};
    for (std::size_t i = 3; i < tokens.size(); ++i) {
        if (tokens[i] == "everywhere") {
            out.everywhere = true;
        } else if (tokens[i].compare(0, 6, "limit=") == 0) {
            const auto limit = tools::arguments::step_limit(tokens[i].substr(6), problem);
            if (!limit) {
                return false;
            }
            out.limit = *limit;
        } else {
            problem = "unknown word " + tools::arguments::quoted(tokens[i]);
            return false;
        }
    }
    if (hash != std::string::npos) {
        out.comment = text.substr(hash + 1);
        while (!out.comment.empty() && out.comment.front() == ' ') {
            out.comment.erase(0, 1);
        }
    }
    return true;
}

// `from` renamed over `to`, replacing it: POSIX's rename does, but the
// Windows C runtimes' refuses a name that exists.
bool replace_file(const std::string& from, const std::string& to)
{
#ifdef _WIN32
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// Refuses with one line on standard error, status 2, as the other tools do.
int refuse(const std::string& why)
{
    static_cast<void>(std::fprintf(stderr, "%s: %s\n", program, why.c_str()));
    return 2;
}

// The starts in `in`, named `name`, every line read before anything is
// written, so that a refusal leaves no table behind; nothing, with the
// refusal said, where a line or the file cannot be read.
std::optional<std::vector<start_line>> read_starts(std::istream& in, const std::string& name)
{
    std::vector<start_line> starts;
    int number = 0;
    for (std::string text; std::getline(in, text);) {
        ++number;
        if (text.find_first_not_of(" \t") == std::string::npos || text[text.find_first_not_of(" \t")] == '#') {
            continue;
        }
        start_line s;
        std::string problem;
        if (!read_line(text, s, problem)) {
            refuse(tools::arguments::quoted(name) + ", line " + std::to_string(number) + ": " + problem);
            return std::nullopt;
        }
        starts.push_back(s);
    }
    // A folder opens as a stream but reads as nothing: only a read that
    // ended at the end of the file read it all.
    if (!in.eof()) {
        refuse("cannot read " + tools::arguments::quoted(name));
        return std::nullopt;
    }
    return starts;
}

// Every row's replays, made before anything is written: a start the exact
// arithmetic cannot hold is refused, with no table begun.
struct row {
    replayed formats[4];
};

std::vector<row> replay_all(const std::vector<start_line>& starts)
{
    std::vector<row> rows;
    rows.reserve(starts.size());
    for (const start_line& s : starts) {
        rows.push_back({{tools::replay::replay(format::binary64, s.start, s.limit),
                         tools::replay::replay(format::x87, s.start, s.limit),
                         tools::replay::replay(format::double_double, s.start, s.limit),
                         tools::replay::replay(format::binary128, s.start, s.limit)}});
    }
    return rows;
}

void write_table(const std::vector<start_line>& starts, const std::vector<row>& rows)
{
    std::printf("// Generated by find_minimum_predict from check/prediction_starts.txt: do not edit.\n"
                "// Each row: the start, its step limit, whether the tests replay it everywhere, and\n"
                "// for binary64, x87, double-double and binary128: status, whether every machine\n"
                "// of the format makes the run, steps, evaluations, digest, the point and the\n"
                "// line's numbers; then double-double's operand orders that make its run, and\n"
                "// the run of the others, with their orders, where they make another.\n"
                "const predictions::prediction table[] = {\n");
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const start_line& s = starts[i];
        if (!s.comment.empty()) {
            std::printf("// %s\n", s.comment.c_str());
        }
        std::printf("{%s, %s, %s, %lluULL, %s, {\n", hex(s.start.x).c_str(), hex(s.start.y).c_str(),
                    hex(s.start.z).c_str(), static_cast<unsigned long long>(s.limit), s.everywhere ? "true" : "false");
        const replayed& dd = rows[i].formats[2];
        print_run(rows[i].formats[0], ",");
        print_run(rows[i].formats[1], ",");
        print_run(dd, ",");
        print_run(rows[i].formats[3], "");
        const tools::replay::order_run* other = other_run(dd);
        std::printf("}, 0x%02x, ", static_cast<unsigned>(dd.by_order.front().orders));
        if (other == nullptr) {
            std::printf("{'-', false, 0, 0, 0, 0, 0, 0, \"\"}, 0x00},\n");
        } else {
            std::printf("\n");
            print_run(other->result, false, ",");
            std::printf("     0x%02x},\n", static_cast<unsigned>(other->orders));
        }
    }
    std::printf("};\n");
}

// Points where the operand orders give the objective different values:
// candidates in a fixed pseudo-random sequence, each kept where it tells
// apart two orders that the points kept so far do not, until every two
// orders are told apart (or 10,000 have been tried).
std::vector<minimiser::search_point> order_probes()
{
    using tools::replay::double_double_objective;
    using tools::replay::operand_orders;
    const auto apart = [](const minimiser::search_point& p, int a, int b) {
        const auto va = double_double_objective(p.x, p.y, p.z, a);
        const auto vb = double_double_objective(p.x, p.y, p.z, b);
        return !predictions::same_double_bits(va.first, vb.first) ||
               !predictions::same_double_bits(va.second, vb.second);
    };
    bool told[operand_orders][operand_orders] = {};
    int left = operand_orders * (operand_orders - 1) / 2;
    std::vector<minimiser::search_point> chosen;
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    const auto coordinate = [&state]() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // 1 to 2, times a power of two from 2^-8 to 2^7, either sign.
        const double fraction = 1.0 + static_cast<double>(state >> 12U) * 0x1p-52;
        const int exponent = static_cast<int>((state >> 4U) & 15U) - 8;
        return ((state >> 3U) & 1U) != 0 ? -std::ldexp(fraction, exponent) : std::ldexp(fraction, exponent);
    };
    for (int tried = 0; tried < 10000 && left > 0; ++tried) {
        const minimiser::search_point c{coordinate(), coordinate(), coordinate()};
        bool adds = false;
        for (int a = 0; a < operand_orders; ++a) {
            for (int b = a + 1; b < operand_orders; ++b) {
                if (!told[a][b] && apart(c, a, b)) {
                    told[a][b] = true;
                    --left;
                    adds = true;
                }
            }
        }
        if (adds) {
            chosen.push_back(c);
        }
    }
    return chosen;
}

void write_probes()
{
    std::printf("\n// Points where the operand orders give the objective different values in\n"
                "// double-double, and each order's value: its high doubles, then its low ones.\n"
                "const predictions::order_probe order_probes[] = {\n");
    for (const minimiser::search_point& p : order_probes()) {
        std::printf("{%s, %s, %s,\n {", hex(p.x).c_str(), hex(p.y).c_str(), hex(p.z).c_str());
        for (int order = 0; order < tools::replay::operand_orders; ++order) {
            std::printf("%s%s", order == 0 ? "" : ", ",
                        hex(tools::replay::double_double_objective(p.x, p.y, p.z, order).first).c_str());
        }
        std::printf("},\n {");
        for (int order = 0; order < tools::replay::operand_orders; ++order) {
            std::printf("%s%s", order == 0 ? "" : ", ",
                        hex(tools::replay::double_double_objective(p.x, p.y, p.z, order).second).c_str());
        }
        std::printf("}},\n");
    }
    std::printf("};\n");
}

} // namespace

int main(int argc, char** argv)
{
    const bool help = argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0);
    if (help || argc < 2 || argc > 3) {
        std::FILE* const to = help ? stdout : stderr;
        static_cast<void>(std::fprintf(to,
                                       "usage: %s STARTS [OUTPUT]\n"
                                       "Writes the predictions table's rows for the starts in the file STARTS, to "
                                       "OUTPUT\n(replaced whole, or left as it was on any failure) or to standard "
                                       "output.\nExit status: 0 written; 1 the table could not be written; 2 bad "
                                       "input.\n",
                                       program));
        return help ? minimiser::close_stdout(program) : 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        return refuse("cannot read " + tools::arguments::quoted(argv[1]));
    }
    const auto starts = read_starts(in, argv[1]);
    if (!starts) {
        return 2;
    }
    tools::exact::refusing_tool = program;
    const std::vector<row> rows = replay_all(*starts);
    // Into a file beside OUTPUT, renamed over it once all is written: a
    // failure never leaves a partial table where the check is built from it.
    const std::string output = argc == 3 ? argv[2] : "";
    const std::string partial = output + ".partial";
    // In binary: the table's bytes are the same from every system.
    if (!output.empty() && std::freopen(partial.c_str(), "wb", stdout) == nullptr) {
        return refuse("cannot write " + tools::arguments::quoted(partial));
    }
    write_table(*starts, rows);
    write_probes();
    int status = minimiser::close_stdout(program);
    if (!output.empty()) {
        if (status == 0 && !replace_file(partial, output)) {
            status = refuse("cannot rename " + tools::arguments::quoted(partial) + " to " +
                            tools::arguments::quoted(output));
        }
        if (status != 0) {
            static_cast<void>(std::remove(partial.c_str()));
        }
    }
    return status;
}
