/*
 * Collects one entry per generation and renders the collection as CSV. clear starts a new run,
 * record reduces the scores to their mean and appends an entry, and historyCsv reads the entries
 * back in the order recorded.
 */
#include "output/run_history.h"

#include <charconv>
#include <limits>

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
    // Goes up even when there was nothing to forget, so a follower comparing counts still notices
    // the new run.
    ++runCount_;
}

void RunHistory::record(int generation, double bestValue, int bestIndex,
                        std::span<const double> fitness) {
    if (entries_.size() >= kMaxGenerations) {
        return;
    }
    entries_.push_back({generation, bestValue, bestIndex, meanFitness(fitness)});
}

namespace {

// Shortest round trip, always with a point, whatever the process locale.
template <typename T>
void append(std::string& text, T value) {
    // The longest shortest-form double takes 24 characters, such as -2.2250738585072014e-308, so
    // 32 leaves room and the result code is not checked.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

}  // namespace

std::string historyCsv(const RunHistory& history) {
    std::string text = "generation,best_fitness,best_particle,mean_fitness\n";
    // About 50 characters a line; one allocation for most runs.
    text.reserve(text.size() + history.size() * 56);
    for (const HistoryEntry& entry : history.entries()) {
        append(text, entry.generation);
        text += ',';
        append(text, entry.bestValue);
        text += ',';
        append(text, entry.bestParticle);
        text += ',';
        append(text, entry.meanFitness);
        text += '\n';
    }
    return text;
}

}  // namespace corvane
