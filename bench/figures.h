#pragma once

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

// A figure for bench/table.py, which gathers the benchmarks' figures into one table of goals:
// "figure KEY VALUE", and the bare reference of the same run after it where the figure is a
// ratio.
inline void printFigure(const char* key, double value) {
    printf("figure %s %.6g\n", key, value);
}

inline void printFigure(const char* key, double value, double reference) {
    printf("figure %s %.6g %.6g\n", key, value, reference);
}

// The sample below which the share p (0..1) of the samples lies.
inline double percentile(std::vector<double> samples, double p) {
    if (samples.empty())
        return 0;
    const size_t at = std::min(samples.size() - 1, static_cast<size_t>(p * samples.size()));
    std::nth_element(samples.begin(), samples.begin() + static_cast<long>(at), samples.end());
    return samples[at];
}

inline double mean(const std::vector<double>& samples) {
    return samples.empty() ? 0
                           : std::accumulate(samples.begin(), samples.end(), 0.0) /
                                 static_cast<double>(samples.size());
}
