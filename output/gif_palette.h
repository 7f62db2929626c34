#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>

#include "output/rgba_frame.h"

namespace corvane {

// The one palette a whole GIF is written with, made from its first frame:
// every colour of a frame with at most 256 of them, so such a picture comes
// back exactly; a median cut of the colours otherwise, weighted by how many
// pixels have each, so a smooth ramp keeps as many steps as it can. Later
// frames are mapped to the nearest entry without dithering, so that a
// picture that did not change gives the same indices again.
class GifPalette {
public:
    static constexpr int kSize = 256;

    // kept: 0xRRGGBB colours the palette holds whatever the frame has.
    static GifPalette fromFrame(const RgbaView& frame, std::span<const std::uint32_t> kept = {});

    // 0xFFRRGGBB as libavcodec's PAL8 frames hold it; unused entries black.
    const std::array<std::uint32_t, kSize>& argb() const { return argb_; }
    int colourCount() const { return count_; }

    // Writes one index a pixel, rows `outStride` bytes apart.
    void map(const RgbaView& frame, std::span<std::uint8_t> out, int outStride);

private:
    std::uint8_t nearest(std::uint32_t rgb);

    std::array<std::uint32_t, kSize> argb_{};
    int count_ = 0;
    // Each colour met so far and its entry: a frame is mostly colours seen before.
    std::unordered_map<std::uint32_t, std::uint8_t> known_;
};

}  // namespace corvane
