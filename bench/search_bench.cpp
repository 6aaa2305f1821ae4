#include <find_minimum/coordinate_search.hpp>
#include <find_minimum/find_minimum.hpp>
#include <find_minimum/objective.hpp>

#include <cmath>
#include <cstdint>

#include <benchmark/benchmark.h>

namespace {

using namespace minimiser;

// As the program calls it: a closure, so the calls can be inlined.
const auto f = [](double x, double y, double z) { return objective(x, y, z); };

// Every benchmark reports the same counters, as the CSV reporter requires:
// the start's distance from the minimum, the steps and evaluations of one
// run, and evaluations per second over all iterations.
void set_counters(benchmark::State& state, double distance, std::uint64_t steps, std::uint64_t evaluations)
{
    state.counters["distance"] = distance;
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["evaluations"] = static_cast<double>(evaluations);
    state.counters["evaluations/s"] = benchmark::Counter(
        static_cast<double>(evaluations) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

double distance_of(const search_point& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

// The whole search from `start`, as the program runs it.
void measure_search(benchmark::State& state, search_point start, double distance)
{
    search_result<long double> r{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(start);
        r = coordinate_search(f, start);
        benchmark::DoNotOptimize(r.point);
    }
    set_counters(state, distance, r.steps, r.evaluations);
}

void search_from_builtin_start(benchmark::State& state)
{
    measure_search(state, built_in_start, distance_of(built_in_start));
}
BENCHMARK(search_from_builtin_start);

void objective_alone(benchmark::State& state)
{
    double x = built_in_start.x;
    double y = built_in_start.y;
    double z = built_in_start.z;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(z);
        benchmark::DoNotOptimize(objective(x, y, z));
    }
    set_counters(state, distance_of({x, y, z}), 0, 1);
}
BENCHMARK(objective_alone);

// Start at distance 10^k from the minimum along x: on top of 12,000
// evaluations of idle sweeps, the walk costs two evaluations a step, and the
// steps grow linearly with the distance.
void search_from_distance(benchmark::State& state)
{
    const double distance = std::pow(10.0, static_cast<double>(state.range(0)));
    measure_search(state, {distance, 0.0, 0.0}, distance);
}
BENCHMARK(search_from_distance)->DenseRange(-2, 1)->ArgName("log10_distance");

} // namespace
