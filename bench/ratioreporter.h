#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// Prints as usual and keeps the real time per iteration of each benchmark, for the ratios
// against the bare echo.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            perIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    // The real time per iteration of a benchmark registered with MinTime(2.0) and
    // UseRealTime() (0 when it did not run).
    double realTime(const std::string& benchmark) {
        return perIteration[benchmark + "/min_time:2.000/real_time"];
    }

private:
    std::map<std::string, double> perIteration;
};
