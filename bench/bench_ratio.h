// The benchmarks' common main: run every benchmark with the console report, keep each one's
// time per iteration (the median of its repetitions, with --benchmark_repetitions), and hand
// the times to a printer of ratios against the peers.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velm_bench {

// Real time per iteration by benchmark name; 0 for a name that did not run.
class RunTimes {
public:
    double Of(const std::string& name) const {
        auto it = m_times.find(name);
        return it == m_times.end() ? 0 : it->second;
    }
    // One repetition's time; the name's time becomes the median of its repetitions.
    void Add(const std::string& name, double time) {
        std::vector<double>& runs = m_runs[name];
        runs.push_back(time);
        std::vector<double> sorted = runs;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        m_times[name] = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    void Set(const std::string& name, double time) { m_times[name] = time; }
    const std::map<std::string, double>& All() const { return m_times; }
    // Prints "label: a / b" when both ran.
    void PrintRatio(const std::string& label, const std::string& a, const std::string& b) const {
        double x = Of(a), y = Of(b);
        if (x > 0 && y > 0) std::printf("%s: %.2f\n", label.c_str(), x / y);
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, std::vector<double>> m_runs;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With --benchmark_report_aggregates_only only the aggregates arrive: take the median.
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                m_times.Add(r.benchmark_name(), r.GetAdjustedRealTime());
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                m_times.Set(r.run_name.str(), r.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    const RunTimes& Times() const { return m_times; }

private:
    RunTimes m_times;
};

// The body of main(): printRatios runs after the last benchmark.
inline int RunWithRatios(int argc, char** argv, const std::function<void(const RunTimes&)>& printRatios) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter.Times());
    benchmark::Shutdown();
    return 0;
}

}  // namespace velm_bench
