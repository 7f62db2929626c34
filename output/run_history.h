#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/param_ranges.h"

namespace corvane {

// One generation of a run as its history keeps it.
struct HistoryEntry {
    int generation = 0;
    double bestValue = 0.0;
    int bestParticle = 0;
    double meanFitness = 0.0;
    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// The mean of the swarm's scores, summed on one thread in particle order:
// the same bits however many threads scored them. NaN for no particles.
double meanFitness(std::span<const double> fitness);

// The run's best and mean fitness, one entry a generation, from the first
// generation of the last Run.
class RunHistory {
public:
    // The most generations a run has; what would come after is not kept.
    static constexpr auto kMaxGenerations = static_cast<std::size_t>(kMaxIterRange.high);

    // Forgets the last run; the chart that follows the history redraws.
    void clear();
    // Keeps one generation: its number, the best value and particle its
    // summary gives, and the mean of the scores the swarm had in it.
    void record(int generation, double bestValue, int bestIndex, std::span<const double> fitness);

    std::span<const HistoryEntry> entries() const { return entries_; }
    // Hands the entries over and leaves the history empty.
    std::vector<HistoryEntry> takeEntries() { return std::exchange(entries_, {}); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Counts the clears, so a follower can tell a new run from the same one.
    std::uint64_t runCount() const { return runCount_; }

private:
    std::vector<HistoryEntry> entries_;
    std::uint64_t runCount_ = 0;
};

// `generation,best_fitness,best_particle,mean_fitness` and a line a
// generation, LF line ends; the numbers with a point and the fewest digits
// that read back as the very same double.
std::string historyCsv(const RunHistory& history);

}  // namespace corvane
