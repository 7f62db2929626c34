#include "output/batch_history.h"

#include "output/number_format.h"

namespace corvane {

void appendBatchHistory(std::string& text, const RunTag& tag,
                        std::span<const HistoryEntry> entries) {
    // About 80 characters a line; one allocation for most runs.
    text.reserve(text.size() + entries.size() * 88);
    for (const HistoryEntry& entry : entries) {
        appendRoundTrip(text, tag.run);
        text += ',';
        appendRoundTrip(text, tag.seed);
        text += ',';
        appendRoundTrip(text, entry.generation);
        text += ',';
        appendRoundTrip(text, evaluationsBy(entry.generation, tag.popSize));
        text += ',';
        appendRoundTrip(text, entry.bestValue);
        text += ',';
        appendRoundTrip(text, entry.bestParticle);
        text += ',';
        appendRoundTrip(text, entry.meanFitness);
        text += '\n';
    }
}

}  // namespace corvane
