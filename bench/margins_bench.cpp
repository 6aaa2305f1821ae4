#include "margins.hpp"
#include "replay.hpp"
#include <find_minimum/find_minimum.hpp>

#include <cstdint>

#include <benchmark/benchmark.h>

namespace {

using namespace tools;
using namespace tools::margins;
using minimiser::built_in_start;

// Every benchmark reports the same counters, as the CSV reporter requires:
// the comparisons judged and the emulated evaluations of one iteration, and
// both per second over all iterations.
void set_counters(benchmark::State& state, std::uint64_t comparisons, std::uint64_t evaluations)
{
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["comparisons"] = static_cast<double>(comparisons);
    state.counters["comparisons/s"] =
        benchmark::Counter(static_cast<double>(comparisons) * iterations, benchmark::Counter::kIsRate);
    state.counters["emulated_evaluations"] = static_cast<double>(evaluations);
    state.counters["emulated_evaluations/s"] =
        benchmark::Counter(static_cast<double>(evaluations) * iterations, benchmark::Counter::kIsRate);
}

// The whole analysis: the recorded run, each comparison judged as it is
// made, and the search rerun at each precision below the certified one (from
// long double's own where nothing is certified) down to the first that
// changes it.
void analyse_from(benchmark::State& state, search_point start)
{
    report r;
    for (auto _ : state) {
        benchmark::DoNotOptimize(start);
        r = analyse(start);
        benchmark::DoNotOptimize(r.least_certified);
    }
    // Each emulated run makes each of the program's evaluations.
    set_counters(state, r.comparisons, static_cast<std::uint64_t>(r.reruns) * (2 * r.comparisons));
}

void analyse_built_in_start(benchmark::State& state)
{
    analyse_from(state, built_in_start);
}
BENCHMARK(analyse_built_in_start)->Unit(benchmark::kMillisecond);

void analyse_distance_one(benchmark::State& state)
{
    analyse_from(state, {1.0, 0.0, 0.0});
}
BENCHMARK(analyse_distance_one)->Unit(benchmark::kMillisecond);

// One run of the search with every operation of the objective rounded to
// `precision` bits in exact arithmetic: the analysis's inner cost.
void emulated_run(benchmark::State& state)
{
    const auto precision = static_cast<int>(state.range(0));
    replay::run r;
    for (auto _ : state) {
        r = *run_at_precision(built_in_start, precision);
        benchmark::DoNotOptimize(r.point);
    }
    set_counters(state, 0, r.evaluations);
}
BENCHMARK(emulated_run)->Arg(24)->Arg(64)->Arg(113)->ArgName("precision")->Unit(benchmark::kMillisecond);

// The four formats' replays from the built-in start, as the analysis makes
// them: each a whole run in exact arithmetic, coordinates included.
void replay_every_format(benchmark::State& state)
{
    std::uint64_t evaluations = 0;
    for (auto _ : state) {
        evaluations = 0;
        for (const replay::format f : replay::formats) {
            const replay::replayed r = replay::replay(f, built_in_start);
            evaluations += r.result.evaluations;
            benchmark::DoNotOptimize(r.result.point);
        }
    }
    set_counters(state, 0, evaluations);
}
BENCHMARK(replay_every_format)->Unit(benchmark::kMillisecond);

} // namespace
