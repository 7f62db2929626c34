#include "output/swarm_plot.h"

#include <cmath>

namespace corvane {

namespace {

// floor((c * 10 / maxP + 1) * (extent / 2)), or nothing when it has no
// int64 value: NaN, an infinity (maxP = 0) or a far-flung coordinate.
std::optional<std::int64_t> mapAxis(float c, float maxP, float extent) {
    const double scaled = static_cast<double>(c) * 10.0 / static_cast<double>(maxP) + 1.0;
    const double v = std::floor(scaled * (static_cast<double>(extent) / 2.0));
    // 2^63 itself is out of range; -2^63 is the smallest int64.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(v >= -kLimit && v < kLimit)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(v);
}

}  // namespace

void SwarmPlot::clear() { surface_.setBackground(kBlack); }

std::optional<SurfacePoint> SwarmPlot::map(float x, float y, float maxP, float width,
                                           float height) {
    const auto px = mapAxis(x, maxP, width);
    const auto py = mapAxis(y, maxP, height);
    if (!px || !py) {
        return std::nullopt;
    }
    return SurfacePoint{*px, *py};
}

void SwarmPlot::draw(float x, float y, Rgb colour) {
    // The surface may be resized between dots, so its size is read every time.
    const float width = surface_.innerWidth();
    const float height = surface_.innerHeight();
    const auto p = map(x, y, maxP_, width, height);
    if (!p) {
        return;
    }
    const bool onSurface = p->x >= 0 && static_cast<double>(p->x) <= static_cast<double>(width) &&
                           p->y >= 0 && static_cast<double>(p->y) <= static_cast<double>(height);
    if (onSurface) {
        surface_.setPoint(static_cast<float>(p->x), static_cast<float>(p->y), colour);
    }
}

}  // namespace corvane
