#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// Prints as usual and keeps the real time per iteration and the items per second of each
// benchmark, for the ratios against the bare echo.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            perIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end())
                perSecond[run.benchmark_name()] = items->second.value;
        }
    }
    // The real time per iteration of a benchmark registered with MinTime(2.0) and
    // UseRealTime(), the variant being the rest of its name ("/threads:10"); 0 when it did not
    // run.
    double realTime(const std::string& benchmark, const std::string& variant = "") {
        return perIteration[name(benchmark, variant)];
    }
    double itemsPerSecond(const std::string& benchmark, const std::string& variant = "") {
        return perSecond[name(benchmark, variant)];
    }

private:
    static std::string name(const std::string& benchmark, const std::string& variant) {
        return benchmark + "/min_time:2.000/real_time" + variant;
    }

    std::map<std::string, double> perIteration;
    std::map<std::string, double> perSecond;
};
