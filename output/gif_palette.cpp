/*
 * Builds a palette from one frame and turns frames into palette indices. fromFrame() puts the kept
 * colours first, then adds the frame's other colours as they are or, when they are too many, the
 * mean colour of each box that repeated median cuts leave. map() then looks pixels up through
 * nearest(), which remembers its answers in known_, so mapping changes the object even though the
 * palette stays the same.
 */
#include "output/gif_palette.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace corvane {

namespace {

struct ColourCount {
    std::uint32_t rgb = 0;
    std::uint64_t pixels = 0;
};

// Counts channels from the high byte: 0 is red, 1 green, 2 blue. For 0x123456 and channel 1 the
// shift is 8 and the result 0x34. The mask also drops the 0xFF above red in the palette's entries,
// so both forms of a colour compare alike.
int channel(std::uint32_t rgb, int which) {
    return static_cast<int>((rgb >> (16 - 8 * which)) & 0xFFU);
}

// Leaves out the pixel's fourth byte, so pixels that differ only there count as one colour.
std::uint32_t rgbAt(const std::uint8_t* pixel) {
    return (std::uint32_t{pixel[0]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[2];
}

// The frame's colours in ascending order with their pixel counts, so the
// palette never depends on a hash table's order.
std::vector<ColourCount> countColours(const RgbaView& frame) {
    std::unordered_map<std::uint32_t, std::uint64_t> counts;
    for (int y = 0; y < frame.height; ++y) {
        // Widened before multiplying, so that the offset of a row far down a large picture does
        // not overflow an int.
        const std::uint8_t* row = frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.stride;
        for (int x = 0; x < frame.width; ++x) {
            ++counts[rgbAt(row + std::ptrdiff_t{4} * x)];
        }
    }
    std::vector<ColourCount> colours;
    colours.reserve(counts.size());
    for (const auto& [rgb, pixels] : counts) {
        colours.push_back({rgb, pixels});
    }
    std::sort(colours.begin(), colours.end(),
              [](const ColourCount& a, const ColourCount& b) { return a.rgb < b.rgb; });
    return colours;
}

// A half-open range of indices into the sorted colours. The boxes never overlap and together cover
// the whole vector; a split reorders colours only within its own box, so the other boxes stay
// valid.
struct Box {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The channel a box spreads widest over, and how wide.
std::pair<int, int> widestChannel(const std::vector<ColourCount>& colours, const Box& box) {
    // Starting at -1 lets the first channel win even with a spread of 0; on a tie the earlier
    // channel stays.
    std::pair<int, int> widest{0, -1};
    for (int c = 0; c < 3; ++c) {
        int low = 255;
        int high = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            low = std::min(low, channel(colours[i].rgb, c));
            high = std::max(high, channel(colours[i].rgb, c));
        }
        if (high - low > widest.second) {
            widest = {c, high - low};
        }
    }
    return widest;
}

// Splits the widest box at its pixel-weighted median; false when every box
// is a single colour.
bool splitWidest(std::vector<ColourCount>& colours, std::vector<Box>& boxes) {
    // boxes.size() stands for no box chosen yet. Boxes of one colour are passed over, as they
    // cannot be split.
    std::size_t chosen = boxes.size();
    std::pair<int, int> chosenWidth{0, 0};
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        if (boxes[b].end - boxes[b].begin < 2) {
            continue;
        }
        const auto width = widestChannel(colours, boxes[b]);
        if (chosen == boxes.size() || width.second > chosenWidth.second) {
            chosen = b;
            chosenWidth = width;
        }
    }
    if (chosen == boxes.size()) {
        return false;
    }
    const Box box = boxes[chosen];
    const int c = chosenWidth.first;
    // Ties in the channel fall back to the whole colour, so the order, and with it the cut, is the
    // same on every run.
    std::sort(colours.begin() + static_cast<std::ptrdiff_t>(box.begin),
              colours.begin() + static_cast<std::ptrdiff_t>(box.end),
              [c](const ColourCount& a, const ColourCount& b) {
                  const int ca = channel(a.rgb, c);
                  const int cb = channel(b.rgb, c);
                  return ca != cb ? ca < cb : a.rgb < b.rgb;
              });
    std::uint64_t total = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
        total += colours[i].pixels;
    }
    std::uint64_t below = 0;
    std::size_t cut = box.begin + 1;
    // Cuts after the colour that brings the count to half the pixels. Counts 5, 1, 1, 1 cut after
    // the first, as 2 * 5 >= 8. Counts 1, 1, 1, 5 never reach half before the loop stops short of
    // the last colour, so the cut falls before it. Either way both parts hold at least one colour.
    for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
        below += colours[i].pixels;
        cut = i + 1;
        if (2 * below >= total) {
            break;
        }
    }
    boxes[chosen] = {box.begin, cut};
    boxes.push_back({cut, box.end});
    return true;
}

// Weights each colour by its pixels and rounds to the nearest whole value: 10 on three pixels and
// 20 on one give (50 + 2) / 4 = 13. The box must not be empty, or total would be 0.
std::uint32_t meanColour(const std::vector<ColourCount>& colours, const Box& box) {
    std::uint64_t sums[3] = {0, 0, 0};
    std::uint64_t total = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
        for (int c = 0; c < 3; ++c) {
            sums[c] += static_cast<std::uint64_t>(channel(colours[i].rgb, c)) * colours[i].pixels;
        }
        total += colours[i].pixels;
    }
    std::uint32_t rgb = 0;
    for (const std::uint64_t sum : sums) {
        rgb = (rgb << 8) | static_cast<std::uint32_t>((sum + total / 2) / total);
    }
    return rgb;
}

}  // namespace

GifPalette GifPalette::fromFrame(const RgbaView& frame, std::span<const std::uint32_t> kept) {
    // Sorted and without repeats, as binary_search needs, and so that a colour kept twice takes
    // one entry.
    std::vector<std::uint32_t> known(kept.begin(), kept.end());
    std::sort(known.begin(), known.end());
    known.erase(std::unique(known.begin(), known.end()), known.end());
    known.resize(std::min(known.size(), static_cast<std::size_t>(kSize)));
    std::vector<ColourCount> colours = countColours(frame);
    // A kept colour already has its entry; left in, it would take a second one and pull on the
    // cuts and means.
    std::erase_if(colours, [&known](const ColourCount& colour) {
        return std::binary_search(known.begin(), known.end(), colour.rgb);
    });
    GifPalette palette;
    for (const std::uint32_t rgb : known) {
        palette.argb_[static_cast<std::size_t>(palette.count_++)] = 0xFF000000U | rgb;
    }
    const std::size_t room = static_cast<std::size_t>(kSize) - known.size();
    if (colours.size() <= room) {
        for (const ColourCount& colour : colours) {
            palette.argb_[static_cast<std::size_t>(palette.count_++)] = 0xFF000000U | colour.rgb;
        }
        return palette;
    }
    std::vector<Box> boxes{{0, colours.size()}};
    while (boxes.size() < room && splitWidest(colours, boxes)) {
    }
    for (const Box& box : boxes) {
        palette.argb_[static_cast<std::size_t>(palette.count_++)] =
            0xFF000000U | meanColour(colours, box);
    }
    return palette;
}

// Takes the entry with the smallest sum of squared channel differences, at most 3 * 255 * 255 =
// 195075, which fits an int. On a tie the lower index wins. A remembered answer stays right only
// while argb_ and count_ do not change after the first lookup.
std::uint8_t GifPalette::nearest(std::uint32_t rgb) {
    if (const auto known = known_.find(rgb); known != known_.end()) {
        return known->second;
    }
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < count_; ++i) {
        int distance = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = channel(argb_[static_cast<std::size_t>(i)], c) - channel(rgb, c);
            distance += d * d;
        }
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    const auto index = static_cast<std::uint8_t>(best);
    known_.emplace(rgb, index);
    return index;
}

// Each row needs at least one pixel, because its first is read before the loop over x. Only the
// first width bytes of an output row are written; any up to outStride are left as they were.
void GifPalette::map(const RgbaView& frame, std::span<std::uint8_t> out, int outStride) {
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.stride;
        std::uint8_t* indices = out.data() + static_cast<std::ptrdiff_t>(y) * outStride;
        // Pictures come in runs of one colour: the last lookup usually answers.
        std::uint32_t runColour = rgbAt(row);
        std::uint8_t runIndex = nearest(runColour);
        for (int x = 0; x < frame.width; ++x) {
            const std::uint32_t rgb = rgbAt(row + std::ptrdiff_t{4} * x);
            if (rgb != runColour) {
                runColour = rgb;
                runIndex = nearest(rgb);
            }
            indices[x] = runIndex;
        }
    }
}

}  // namespace corvane
