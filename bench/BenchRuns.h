#pragma once

// How every benchmark program here runs: each benchmark several times,
// interleaved at random with the others, so that a figure is the median of
// runs spread over the whole run instead of one burst on a shared machine,
// and a ratio is taken of those medians.
#include "BenchSize.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace quellix::bench {

// benchmark::Initialize with repetitions and random interleaving set before
// the command line's own arguments, which still override them.
inline void Initialize(int *argc, char **argv)
{
    // The time zone read once, as the program's main() has it.
    setenv("TZ", ":/etc/localtime", 0);
    static std::vector<std::string> defaults;
    static std::vector<char *> args;
    defaults = {"--benchmark_repetitions=" + std::to_string(Tiny() ? 2 : 5),
                "--benchmark_enable_random_interleaving=true"};
    args.assign(argv, argv + 1);
    for (std::string &d : defaults)
        args.push_back(d.data());
    args.insert(args.end(), argv + 1, argv + *argc);
    args.push_back(nullptr);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    // What is left are the program's name and the arguments no benchmark
    // knows, never more than were given.
    std::copy(args.begin(), args.begin() + count + 1, argv);
    *argc = count;
}

// A benchmark program's whole main: every benchmark it registers, run as
// Initialize sets them up.
inline int RunAll(int argc, char **argv)
{
    Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The times of each benchmark's repetitions, by a name the caller picks,
// and their medians.
class RepetitionTimes
{
public:
    void add(const std::string &name, const benchmark::BenchmarkReporter::Run &run)
    {
        if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration || run.error_occurred)
            return;
        m_wall[name].push_back(run.GetAdjustedRealTime());
        m_cpu[name].push_back(run.GetAdjustedCPUTime());
    }
    bool has(const std::string &name) const { return m_wall.count(name) != 0; }
    double wall(const std::string &name) const { return median(m_wall, name); }
    double cpu(const std::string &name) const { return median(m_cpu, name); }
    // The measured median over the baseline's, 0 when either is missing.
    double ratio(const std::string &measured, const std::string &baseline, bool useCpu) const
    {
        if (!has(measured) || !has(baseline))
            return 0;
        const double b = useCpu ? cpu(baseline) : wall(baseline);
        return b > 0 ? (useCpu ? cpu(measured) : wall(measured)) / b : 0;
    }

private:
    static double median(const std::map<std::string, std::vector<double>> &times, const std::string &name)
    {
        const auto it = times.find(name);
        if (it == times.end() || it->second.empty())
            return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> m_wall, m_cpu;
};

} // namespace quellix::bench
