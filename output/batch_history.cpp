#include "output/batch_history.h"

#include <bit>
#include <cstdint>

#include "output/number_format.h"

namespace corvane {

void appendBatchHistory(std::string& text, const RunTag& tag,
                        std::span<const HistoryEntry> entries) {
    // About 80 characters a line; one allocation for most runs.
    text.reserve(text.size() + entries.size() * 88);
    // What stays the same from line to line is written once: the run and
    // its seed, and the best while it does not improve.
    std::string prefix;
    appendRoundTrip(prefix, tag.run);
    prefix += ',';
    appendRoundTrip(prefix, tag.seed);
    prefix += ',';
    std::string best;
    const HistoryEntry* bestOf = nullptr;
    for (const HistoryEntry& entry : entries) {
        text += prefix;
        appendRoundTrip(text, entry.generation);
        text += ',';
        appendRoundTrip(text, evaluationsBy(entry.generation, tag.popSize));
        text += ',';
        if (bestOf == nullptr ||
            std::bit_cast<std::uint64_t>(bestOf->bestValue) !=
                std::bit_cast<std::uint64_t>(entry.bestValue) ||
            bestOf->bestParticle != entry.bestParticle) {
            best.clear();
            appendRoundTrip(best, entry.bestValue);
            best += ',';
            appendRoundTrip(best, entry.bestParticle);
            best += ',';
            bestOf = &entry;
        }
        text += best;
        appendRoundTrip(text, entry.meanFitness);
        text += '\n';
    }
}

}  // namespace corvane
