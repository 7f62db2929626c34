#pragma once

#include <cstdint>
#include <vector>

namespace corvane {

// One picture's pixels as R, G, B, A bytes, rows `stride` bytes apart.
struct RgbaView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// A picture of its own, rows packed: what an animation is handed, one a frame.
struct RgbaFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    RgbaView view() const { return {pixels.data(), width, height, 4 * width}; }
};

}  // namespace corvane
