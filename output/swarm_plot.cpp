#include "output/swarm_plot.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace corvane {

namespace {

// (c * 10 / maxP + 1) * (extent / 2), each step in double.
double scaledAxis(float c, float maxP, float extent) {
    const double scaled = static_cast<double>(c) * 10.0 / static_cast<double>(maxP) + 1.0;
    return scaled * (static_cast<double>(extent) / 2.0);
}

// From 2^63 on a value has no int64 floor; NaN fails the comparison too.
constexpr double kLimit = 9223372036854775808.0;

bool onSurface(std::int64_t px, std::int64_t py, float width, float height) {
    return px >= 0 && static_cast<double>(px) <= static_cast<double>(width) && py >= 0 &&
           static_cast<double>(py) <= static_cast<double>(height);
}

constexpr Rgb kDotColours[] = {kBlack, kRed, kYellow, kWhite};

Rgb colourOf(DotKind kind) { return kDotColours[static_cast<std::size_t>(kind)]; }

}  // namespace

void SwarmPlot::clear() { surface_.setBackground(kBlack); }

void SwarmPlot::draw(std::span<const PlotDot> dots) {
    for (std::size_t first = 0; first < dots.size(); first += kBatchDots) {
        const std::span<const PlotDot> batch =
            dots.subspan(first, std::min(kBatchDots, dots.size() - first));
        // The size is read just before the dots are mapped; nothing reaches
        // the surface until they all are, so it holds for each of them.
        const float width = surface_.innerWidth();
        const float height = surface_.innerHeight();
        // A surface without area shows nothing (the batch's has none).
        if (!(width > 0.0F && height > 0.0F)) {
            continue;
        }
        // The arithmetic of every dot first, then the floor and the test of
        // what lands on the surface: kept apart, the divisions of many dots
        // overlap, which pays where most dots land on the plot.
        for (std::size_t k = 0; k < batch.size(); ++k) {
            scaled_[k] = {scaledAxis(batch[k].x, maxP_, width),
                          scaledAxis(batch[k].y, maxP_, height)};
        }
        std::size_t count = 0;
        for (std::size_t k = 0; k < batch.size(); ++k) {
            const auto [vx, vy] = scaled_[k];
            // Below 0 the floor is negative, off the surface; from 0 on it
            // is the truncation. NaN fails every comparison.
            const bool defined = vx >= 0.0 && vx < kLimit && vy >= 0.0 && vy < kLimit;
            const auto px = static_cast<std::int64_t>(defined ? vx : 0.0);
            const auto py = static_cast<std::int64_t>(defined ? vy : 0.0);
            placed_[count] = {static_cast<float>(px), static_cast<float>(py),
                              colourOf(batch[k].kind)};
            count += defined && onSurface(px, py, width, height) ? 1 : 0;
        }
        surface_.setPoints({placed_.data(), count});
    }
}

}  // namespace corvane
