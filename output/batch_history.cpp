#include "output/batch_history.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace corvane {

namespace {

// The most characters of a line after its run and seed: a generation and a
// particle as ints, the evaluations as a 64-bit count, two doubles at their
// longest round trip ("-1.7976931348623157e+308"), five commas and the end.
constexpr std::size_t kMostAfterPrefix = 11 + 20 + 11 + 24 + 24 + 5 + 1;

// Writes value at out with the fewest digits that read back as it, as
// appendRoundTrip does; where it ends.
template <typename Number>
char* put(char* out, Number value) {
    return std::to_chars(out, out + 24, value).ptr;
}

char* put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

}  // namespace

void appendBatchHistory(std::string& text, const RunTag& tag,
                        std::span<const HistoryEntry> entries) {
    // About 80 characters a line; one allocation for most runs.
    text.reserve(text.size() + entries.size() * 88);
    // What stays the same from line to line is written once: the run and
    // its seed, and the best while it does not improve.
    std::array<char, 48> prefixChars{};
    char* prefixEnd = put(prefixChars.data(), tag.run);
    *prefixEnd++ = ',';
    prefixEnd = put(prefixEnd, tag.seed);
    *prefixEnd++ = ',';
    const std::string_view prefix(prefixChars.data(), prefixEnd);
    std::array<char, 40> bestChars{};
    std::string_view best;
    const HistoryEntry* bestOf = nullptr;
    // Each line goes straight into the text's room for its longest, which
    // is then cut to what it took: no call a number.
    for (const HistoryEntry& entry : entries) {
        const std::size_t at = text.size();
        text.resize(at + prefix.size() + kMostAfterPrefix);
        char* out = put(text.data() + at, prefix);
        out = put(out, entry.generation);
        *out++ = ',';
        out = put(out, evaluationsBy(entry.generation, tag.popSize));
        *out++ = ',';
        if (bestOf == nullptr ||
            std::bit_cast<std::uint64_t>(bestOf->bestValue) !=
                std::bit_cast<std::uint64_t>(entry.bestValue) ||
            bestOf->bestParticle != entry.bestParticle) {
            char* bestEnd = put(bestChars.data(), entry.bestValue);
            *bestEnd++ = ',';
            bestEnd = put(bestEnd, entry.bestParticle);
            *bestEnd++ = ',';
            best = std::string_view(bestChars.data(), bestEnd);
            bestOf = &entry;
        }
        out = put(out, best);
        out = put(out, entry.meanFitness);
        *out++ = '\n';
        text.resize(static_cast<std::size_t>(out - text.data()));
    }
}

}  // namespace corvane
