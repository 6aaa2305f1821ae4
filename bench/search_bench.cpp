#include "coordinate_search.hpp"
#include "objective.hpp"

#include <cmath>
#include <cstdint>

#include <benchmark/benchmark.h>

namespace {

using namespace minimiser;

// As the program calls it: a closure, so the calls can be inlined.
const auto f = [](double x, double y, double z) { return objective(x, y, z); };

void search_from_builtin_start(benchmark::State& state)
{
    search_point start{-0.2, 0.3, 0.2};
    std::uint64_t evaluations = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(start);
        const search_result r = coordinate_search(f, start);
        benchmark::DoNotOptimize(r.point);
        evaluations += r.evaluations;
    }
    state.counters["evaluations/s"] = benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
}
BENCHMARK(search_from_builtin_start);

void objective_alone(benchmark::State& state)
{
    double x = -0.2;
    double y = 0.3;
    double z = 0.2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(z);
        benchmark::DoNotOptimize(objective(x, y, z));
    }
}
BENCHMARK(objective_alone);

// Start at distance 10^k from the minimum along x: the walk's cost is the
// distance over the fixed step, on top of 12,000 evaluations of idle sweeps.
void search_from_distance(benchmark::State& state)
{
    const double distance = std::pow(10.0, static_cast<double>(state.range(0)));
    search_point start{distance, 0.0, 0.0};
    std::int64_t steps = 0;
    std::uint64_t evaluations = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(start);
        const search_result r = coordinate_search(f, start);
        benchmark::DoNotOptimize(r.point);
        steps = total_steps(r);
        evaluations = r.evaluations;
    }
    state.counters["distance"] = distance;
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["evaluations"] = static_cast<double>(evaluations);
}
BENCHMARK(search_from_distance)->DenseRange(-2, 1)->ArgName("log10_distance");

} // namespace
