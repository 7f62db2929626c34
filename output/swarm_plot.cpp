#include "output/swarm_plot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/vector_clones.h"

namespace corvane {

namespace {

// (c * 10 / maxP + 1) * (extent / 2), each step in double.
double scaledAxis(float c, double maxP, double halfExtent) {
    return (static_cast<double>(c) * 10.0 / maxP + 1.0) * halfExtent;
}

// From 2^63 on a value has no int64 floor; NaN fails the comparison too.
constexpr double kLimit = 9223372036854775808.0;

Rgb colourOf(DotKind kind) { return kPlotColours[static_cast<std::size_t>(kind)]; }

// Every dot of a batch mapped, with no branch, so the dots go through the
// divisions several at a time. From 0 on the floor is the truncation; a dot
// lands when both floors are defined and on the surface.
CORVANE_VECTOR_CLONES void mapBatch(std::span<const PlotDot> batch, float maxP, float width,
                                    float height, SwarmPlot::Mapped& mapped) {
    const auto scale = static_cast<double>(maxP);
    const double halfWidth = static_cast<double>(width) / 2.0;
    const double halfHeight = static_cast<double>(height) / 2.0;
    for (std::size_t k = 0; k < batch.size(); ++k) {
        const double vx = scaledAxis(batch[k].x, scale, halfWidth);
        const double vy = scaledAxis(batch[k].y, scale, halfHeight);
        const bool defined = vx >= 0.0 && vx < kLimit && vy >= 0.0 && vy < kLimit;
        const double px = std::trunc(vx);
        const double py = std::trunc(vy);
        const bool lands =
            defined && px <= static_cast<double>(width) && py <= static_cast<double>(height);
        mapped.x[k] = static_cast<float>(lands ? px : 0.0);
        mapped.y[k] = static_cast<float>(lands ? py : 0.0);
        mapped.lands[k] = lands ? 1 : 0;
    }
}

}  // namespace

SwarmPlot::SwarmPlot(PlotSurface& surface) : surface_(surface), placed_(kBatchDots) {}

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
        mapBatch(batch, maxP_, width, height, mapped_);
        // Which dots land first, in one short store each, then only those
        // are placed: early and late in a run most dots fall off the plot.
        std::size_t count = 0;
        for (std::size_t k = 0; k < batch.size(); ++k) {
            landing_[count] = static_cast<std::uint16_t>(k);
            count += mapped_.lands[k];
        }
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t k = landing_[j];
            placed_[j] = {mapped_.x[k], mapped_.y[k], colourOf(batch[k].kind)};
        }
        surface_.setPoints({placed_.data(), count});
    }
}

}  // namespace corvane
