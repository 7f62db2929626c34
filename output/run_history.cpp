/*
 * Keeps one run's progress, an entry a generation, and turns it into CSV text. clear() starts a
 * new run, record() works out the mean as each entry goes in, and historyCsv() writes the entries
 * held in the order they came.
 */
#include "output/run_history.h"

#include <limits>

#include "output/number_format.h"

namespace corvane {

double meanFitness(std::span<const double> fitness) {
    if (fitness.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    double sum = 0.0;
    for (const double value : fitness) {
        sum += value;
    }
    return sum / static_cast<double>(fitness.size());
}

void RunHistory::clear() {
    entries_.clear();
    ++runCount_;
}

void RunHistory::record(int generation, double bestValue, int bestIndex,
                        std::span<const double> fitness) {
    // A full history drops the newcomer before its scores are summed, so what stays is the first
    // kMaxGenerations entries and not the latest.
    if (entries_.size() >= kMaxGenerations) {
        return;
    }
    entries_.push_back({generation, bestValue, bestIndex, meanFitness(fitness)});
}

std::string historyCsv(const RunHistory& history) {
    std::string text = "generation,best_fitness,best_particle,mean_fitness\n";
    // About 50 characters a line; one allocation for most runs.
    text.reserve(text.size() + history.size() * 56);
    for (const HistoryEntry& entry : history.entries()) {
        appendRoundTrip(text, entry.generation);
        text += ',';
        appendRoundTrip(text, entry.bestValue);
        text += ',';
        appendRoundTrip(text, entry.bestParticle);
        text += ',';
        appendRoundTrip(text, entry.meanFitness);
        text += '\n';
    }
    return text;
}

}  // namespace corvane
