#pragma once

// How much precision the search's decisions need. Every decision of the
// search compares two objective values; this records each comparison of a
// run, measures its margin, reruns the search with the objective's
// operations rounded to fewer bits, and proves by a forward error bound the
// precision from which every decision is certain.

#include "exact.hpp"
#include <find_minimum/coordinate_search.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace minimiser::margins {

// The objective with each of its operations rounded to `precision`
// significant bits, to nearest with ties to even, and no exponent range: the
// same sequence of operations as the program's objective, at any precision.
struct rounding_objective {
    int precision;
    exact::binary operator()(double x, double y, double z) const;
};

enum class comparison_kind { probe, walk };

// One comparison of two objective values, as the search made it.
struct comparison {
    int sweep;
    axis along;
    comparison_kind kind;
    int attempt;               // walk attempts count from 1; 0 for the probe
    long double first, second; // F+ and F-, or the current and the next value
    long double first_scale;   // x^2 + y^2 + 2z^2 + |xy| where `first` was taken
    long double second_scale;  // and where `second` was
    bool is_tie() const;
};

struct recorded_run {
    search_result result;
    std::vector<comparison> comparisons; // in the order the search made them
};

// The program's run from `start`, with every comparison it made.
recorded_run record_run(search_point start);

// The run from `start` with the objective's operations rounded to `precision` bits.
search_result run_at_precision(search_point start, int precision);

// Whether two runs made the same moves and print the same line.
bool same_run(const search_result& a, const search_result& b);

// The unit roundoff of this platform's long double, for the bound on the
// run itself. For IBM double-double, which is not a fixed-precision format,
// a conservative 2^-104.
long double long_double_unit_roundoff();

// The precision this platform's long double is studied up to.
int long_double_precision();

// The forward error bound on the objective at p computed with unit roundoff
// u: gamma_4(u) (x^2 + y^2 + 2z^2 + |xy|), with gamma_n = n u / (1 - n u);
// infinite where 4u >= 1.
long double forward_error_bound(const search_point& p, long double u);

// Whether the forward error bound proves the decision for a computation with
// unit roundoff 2^-precision: each value is within gamma_4 times its scale of
// the exact value at precision p and at long double's own, so the decision
// is certain when the gap exceeds the sum of the four bounds.
bool proven_at(const comparison& c, int precision);

// The least precision that proves every decision that is not a tie, or none
// if some decision cannot be proven at any precision up to 256 bits.
std::optional<int> least_certified_precision(const std::vector<comparison>& comparisons);

// The distance from v to the nearest value at which its %.8f rendering
// changes, in units in the last place of v, rounded down to a tenth, as
// exact decimal text.
std::string boundary_ulps(double v);

struct report {
    search_point start;
    search_point end;
    std::uint64_t comparisons = 0;
    std::uint64_t ties = 0;
    std::optional<comparison> closest;   // the non-tie comparison of least relative margin
    long double min_relative_margin = 0; // |Fa - Fb| / max(|Fa|, |Fb|) there
    int least_observed = 0;              // least p down to which every precision keeps the run
    std::optional<int> least_certified;
    std::array<std::string, 3> boundary; // x, y, z
};

report analyse(search_point start);

const char* kind_name(comparison_kind k);

} // namespace minimiser::margins
