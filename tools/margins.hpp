#pragma once

// How much precision the search's decisions need. Every decision of the
// search compares two objective values; this judges each comparison of a
// run as it is made, measures its margin, reruns the search with the
// objective's operations rounded to fewer bits, and proves by a forward
// error bound the precision from which every decision is certain.

#include "exact.hpp"
#include "memo.hpp"
#include "replay.hpp"
#include "short_binary.hpp"
#include <find_minimum/coordinate_search.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tools::margins {

using minimiser::axis;
using minimiser::comparison_kind;
using minimiser::search_point;

// The objective with each of its operations rounded to `precision`
// significant bits, to nearest with ties to even, and no exponent range: the
// same sequence of operations as the program's objective, at any precision
// the exact arithmetic holds (1 to exact::max_precision bits). The inputs
// stay the exact doubles the search passes. Each object keeps the values it
// has computed by point (memo.hpp), so a run's repeated points cost a lookup.
class rounding_objective {
public:
    // None for a precision the exact arithmetic cannot represent.
    static std::optional<rounding_objective> at(int precision);

    exact::binary operator()(double x, double y, double z) const;
    int precision() const { return precision_; }

private:
    explicit rounding_objective(int precision) : precision_(precision) {}
    int precision_;
    mutable point_memo<exact::binary> memo_;
};

// The same objective in the short arithmetic, for precisions from 1 to 64
// bits, at a fraction of the general arithmetic's cost: the reruns take it.
class short_rounding_objective {
public:
    static constexpr int max_precision = 64;
    explicit short_rounding_objective(int precision) : precision_(precision) {}
    exact::short_binary operator()(double x, double y, double z) const;

private:
    int precision_;
    mutable point_memo<exact::short_binary> memo_;
};

// One comparison of two objective values, as the search made it, with the
// scales of the forward error bound at its two points.
struct comparison {
    int sweep;
    axis along;
    comparison_kind kind;
    std::uint64_t attempt;            // walk attempts count from 1; 0 for the probe
    long double first, second;        // F+ and F-, or the current and the next value
    search_point first_at, second_at; // where each was taken
    long double first_scale;          // x^2 + y^2 + 2z^2 + |xy| at first_at, in long double
    long double second_scale;         // and at second_at
    bool is_tie() const;
};

// The comparison the search reported.
comparison make_comparison(const minimiser::comparison_event<long double>& e);

// The run from `start` with the objective's operations rounded to
// `precision` bits; none for a precision rounding_objective refuses. The
// coordinates are formed from the start and the step alone, never from
// objective values, so the same moves as another run's give the same point,
// bits and printed line included.
std::optional<replay::run> run_at_precision(search_point start, int precision,
                                            std::uint64_t step_limit = minimiser::no_step_limit);

// The same run, made faster by the forward error bound: a comparison whose
// two values the bound separates is decided by the platform's own values,
// and only the others compute the rounded ones. The analysis reruns this
// way; the tests hold it to run_at_precision.
std::optional<replay::run> screened_run_at_precision(search_point start, int precision,
                                                     std::uint64_t step_limit = minimiser::no_step_limit);

// The unit roundoff of this platform's long double, for the bound on the
// run itself. For IBM double-double, which is not a fixed-precision format,
// 2^-104: see its definition for why that holds.
long double long_double_unit_roundoff();

// The precision this platform's long double is studied up to.
int long_double_precision();

// The forward error bound on the objective computed with unit roundoff u,
// at a point or for its scale x^2 + y^2 + 2z^2 + |xy|: gamma_4(u) * scale,
// with gamma_n = n u / (1 - n u); infinite where 4u >= 1.
long double forward_error_bound(long double scale, long double u);
long double forward_error_bound(const search_point& p, long double u);

// Whether the forward error bound proves the decision for a computation with
// unit roundoff 2^-precision: each value is within its bound of the exact
// value, both at precision p and at long double's own, so the decision is
// certain when the exact gap between the two values exceeds the sum of the
// four bounds.
bool proven_at(const comparison& c, int precision);

// Why the forward error bound does not hold for a value taken at a point,
// or null where it does: the bound assumes that no operation overflows or
// underflows in long double.
const char* outside_range(const search_point& at, long double value);

// The precision long double arithmetic really rounds to here, measured:
// below the format's own under x87 precision control.
int measured_long_double_precision();

// The widest precision the certificate looks at.
inline constexpr int widest_certified = 256;

// The distance from v to the nearest value whose printed text (the report
// line's decimals, sign included) differs, in units in the last place of v,
// rounded down to a tenth, as exact decimal text. Always less than 2^53, so
// it reads back as a finite double.
std::string boundary_ulps(double v);

// What the tool says of one format's line.
struct format_line {
    std::string line;        // the line, where it is certain; empty where it is not
    std::string not_certain; // why not, where it is not
    std::string arithmetic;  // how this machine replayed the format
};

struct report {
    search_point start;
    search_point end;
    std::uint64_t comparisons = 0;
    std::uint64_t probes = 0;
    std::uint64_t ties = 0;
    std::uint64_t out_of_range = 0;    // comparisons with a value outside long double's normal range
    std::optional<comparison> closest; // the non-tie comparison of least relative margin
    double min_relative_margin = 0;    // |Fa - Fb| / max(|Fa|, |Fb|) there, from the exact gap
    // The least and the greatest magnitude of the run's terms (x^2, y^2,
    // 2z^2, |xy|, nonzero) and values, where every one is in long double's
    // normal range: the exponent range the certificate assumes.
    long double least_magnitude = 0;
    long double greatest_magnitude = 0;
    // Least p down to which every precision keeps the run; none where the
    // widest precision rerun already changes it.
    std::optional<int> least_observed;
    int reruns = 0; // emulated runs the analysis made to find it
    std::optional<int> least_certified;
    std::string uncertified_because;     // why least_certified is none
    std::array<std::string, 3> boundary; // x, y, z
    replay::run run;                     // this platform's run, whose comparisons were judged
    std::string program_line;            // the line the library's own search (the program's code) gives
    // The line each format prints, by exact replay: binary64, x87,
    // double-double, binary128.
    std::array<format_line, 4> lines;
    // The library's own run is not this tool's, or not its format's replay:
    // nothing the tool says holds.
    std::string fault;
};

// Whether every term and value of the run lies in the normal range of a
// binary format whose least normal exponent is emin and greatest emax.
bool within_range(const report& r, int emin, int emax);

// How many lines are not certain, and whether every line is certain and
// they are all the same.
std::size_t lines_not_certain(const report& r);
bool same_line_in_every_format(const report& r);

// One line that answers what a user asks of the report: whether this
// platform's decisions are certain, and what each format prints.
std::string verdict(const report& r);

// Called with each precision the analysis reruns the search at, and the
// precision it started from.
using progress_callback = std::function<void(int precision, int from)>;

// The run from `start` with each comparison judged: the whole report but
// the observed precision and the boundary distances, for one run's cost.
report judge_run(search_point start);

// The whole report: judge_run, then the search rerun at each precision
// below the certified one (or from long double's own, where nothing is
// certified) down to the first that changes the run.
report analyse(search_point start, const progress_callback& progress = {});

const char* kind_name(comparison_kind k);

// Where a comparison was made: "sweep 1, z, walk attempt 524".
std::string where(const comparison& c);

// "1 bit", "25 bits".
std::string bits(int n);

} // namespace tools::margins
