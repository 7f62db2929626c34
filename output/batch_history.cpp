#include "output/batch_history.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace corvane {

namespace {

// The room of the run and its seed, and of a best and its particle, each
// copied whole (the bytes past their end are written over next).
constexpr std::size_t kPrefixRoom = 48;
constexpr std::size_t kBestRoom = 40;
// The most characters a line takes with those copies: a generation as an
// int, the evaluations as a 64-bit count, the mean at its longest round
// trip ("-1.7976931348623157e+308"), three commas and the end.
constexpr std::size_t kLineRoom = kPrefixRoom + 11 + 20 + kBestRoom + 24 + 3 + 1;
// The lines given room at a time, so the text is resized once for them.
constexpr std::size_t kLinesAtATime = 64;

// Writes value at out with the fewest digits that read back as it, as
// appendRoundTrip does; where it ends.
template <typename Number>
char* put(char* out, Number value) {
    return std::to_chars(out, out + 24, value).ptr;
}

// A piece of fixed room copied whole, a size the compiler copies inline.
template <std::size_t Room>
char* put(char* out, const std::array<char, Room>& room, std::size_t size) {
    std::memcpy(out, room.data(), Room);
    return out + size;
}

}  // namespace

void appendBatchHistory(std::string& text, const RunTag& tag,
                        std::span<const HistoryEntry> entries) {
    // About 80 characters a line and the last lines' room: one allocation
    // for most runs.
    text.reserve(text.size() + entries.size() * 88 + kLinesAtATime * kLineRoom);
    // What stays the same from line to line is written once: the run and
    // its seed, and the best while it does not improve.
    std::array<char, kPrefixRoom> prefix{};
    char* prefixEnd = put(prefix.data(), tag.run);
    *prefixEnd++ = ',';
    prefixEnd = put(prefixEnd, tag.seed);
    *prefixEnd++ = ',';
    const auto prefixSize = static_cast<std::size_t>(prefixEnd - prefix.data());
    std::array<char, kBestRoom> best{};
    std::size_t bestSize = 0;
    const HistoryEntry* bestOf = nullptr;
    // The lines go straight into room made for the longest, which is then
    // cut to what they took: no call a number.
    for (std::size_t first = 0; first < entries.size(); first += kLinesAtATime) {
        const std::size_t at = text.size();
        const std::size_t count = std::min(kLinesAtATime, entries.size() - first);
        text.resize(at + count * kLineRoom);
        char* out = text.data() + at;
        for (const HistoryEntry& entry : entries.subspan(first, count)) {
            out = put(out, prefix, prefixSize);
            out = put(out, entry.generation);
            *out++ = ',';
            out = put(out, evaluationsBy(entry.generation, tag.popSize));
            *out++ = ',';
            if (bestOf == nullptr ||
                std::bit_cast<std::uint64_t>(bestOf->bestValue) !=
                    std::bit_cast<std::uint64_t>(entry.bestValue) ||
                bestOf->bestParticle != entry.bestParticle) {
                char* bestEnd = put(best.data(), entry.bestValue);
                *bestEnd++ = ',';
                bestEnd = put(bestEnd, entry.bestParticle);
                *bestEnd++ = ',';
                bestSize = static_cast<std::size_t>(bestEnd - best.data());
                bestOf = &entry;
            }
            out = put(out, best, bestSize);
            out = put(out, entry.meanFitness);
            *out++ = '\n';
        }
        text.resize(static_cast<std::size_t>(out - text.data()));
    }
}

}  // namespace corvane
