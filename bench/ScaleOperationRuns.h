#pragma once
// The scale measures of the manager's sheets: each operation of a sheet
// owner run at the small and the large shop, and the ratio of their
// medians, in CPU and in wall time, at the end of the report.
#include "BenchDatabase.h"

#include <benchmark/benchmark.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace quellix::bench::scale {

// Runs the owner's operation `run` on the owner `ownerFor` gives for the
// state's shop size (none when its shop could not be made: the state says so).
template <class Owner, class OwnerFor>
void RunOperation(benchmark::State &state, double (Owner::*run)(), OwnerFor ownerFor)
{
    Owner *owner = ownerFor(state);
    if (!owner)
        return;
    try {
        for (auto _ : state)
            benchmark::DoNotOptimize((owner->*run)());
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

// Registers every operation at both sizes and runs them, the report ending
// with each operation's ratio of its large over its small median.
template <class Operations, class RunOne>
void RunAtBothSizes(const Operations &operations, RunOne runOne)
{
    const int small = Tiny() ? 100 : 10000;
    const int large = Tiny() ? 1000 : 1000000;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto &op : operations) {
        const std::string name = std::string("BM_") + op.name;
        const auto run = op.run;
        benchmark::RegisterBenchmark(name.c_str(), [run, runOne](benchmark::State &state) { runOne(state, run); })
            ->Arg(small)
            ->Arg(large)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        pairs.emplace_back(name + "/" + std::to_string(large) + "/process_time",
                           name + "/" + std::to_string(small) + "/process_time");
    }
    RatioReporter reporter(pairs, true);
    reporter.AlsoWall();
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

} // namespace quellix::bench::scale
