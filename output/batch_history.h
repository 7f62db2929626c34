#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "output/run_history.h"

namespace corvane {

// The history of a batch: one line a generation of every run, in run order.
inline constexpr std::string_view kBatchHistoryHeader =
    "run,seed,generation,evaluations,best_fitness,best_particle,mean_fitness\n";

// Which run a history is of, and the particles each of its generations
// scores.
struct RunTag {
    std::uint64_t run = 0;  // from 1
    std::uint64_t seed = 0;
    int popSize = 0;
};

// The particles a run has scored by the end of generation: the scatter
// scores none, every generation each particle once.
constexpr std::uint64_t evaluationsBy(int generation, int popSize) {
    return static_cast<std::uint64_t>(generation) * static_cast<std::uint64_t>(popSize);
}

// Appends the run's lines under kBatchHistoryHeader, the numbers as the
// window's history CSV writes them.
void appendBatchHistory(std::string& text, const RunTag& tag,
                        std::span<const HistoryEntry> entries);

}  // namespace corvane
