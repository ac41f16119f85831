#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "figures.h"

// A ratio of the daemon to a bare reference, measured in rounds: in each round the two sides'
// samples are taken in turn (daemon, reference, daemon, reference ...), so that both see the
// same load on the machine, and the round's ratio is the daemon's statistic (median, mean, 99th
// percentile) over the reference's. The figure is the median of the rounds' ratios, with their
// spread.
constexpr int kRounds = 3;

struct Round {
    std::vector<double> daemon;
    std::vector<double> reference;
};

using Statistic = double (*)(const std::vector<double>&);

inline double median(const std::vector<double>& samples) {
    return percentile(samples, 0.5);
}

inline double percentile99(const std::vector<double>& samples) {
    return percentile(samples, 0.99);
}

// Prints the ratio's line and its figure: "figure KEY RATIO LOWEST HIGHEST DAEMON REFERENCE",
// the last two the statistic over every round's samples together, in `unit`.
inline void reportRatio(const char* what, const std::string& key, const std::vector<Round>& rounds,
                        Statistic statistic, const char* unit) {
    std::vector<double> ratios;
    Round all;
    for (const Round& round : rounds) {
        ratios.push_back(statistic(round.daemon) / statistic(round.reference));
        all.daemon.insert(all.daemon.end(), round.daemon.begin(), round.daemon.end());
        all.reference.insert(all.reference.end(), round.reference.begin(), round.reference.end());
    }
    const double ratio = median(ratios);
    const double lowest = *std::min_element(ratios.begin(), ratios.end());
    const double highest = *std::max_element(ratios.begin(), ratios.end());
    const double daemon = statistic(all.daemon);
    const double reference = statistic(all.reference);
    printf(
        "%s, %zu rounds of %zu in turn: %.2fx (rounds %.2fx to %.2fx); %.1f %s against %.1f %s\n",
        what, rounds.size(), rounds.empty() ? 0 : rounds.front().daemon.size(), ratio, lowest,
        highest, daemon, unit, reference, unit);
    printf("figure %s %.6g %.6g %.6g %.6g %.6g\n", key.c_str(), ratio, lowest, highest, daemon,
           reference);
}
