#include "output/swarm_plot.h"

#include <cmath>

namespace corvane {

namespace {

// floor((c * 10 / maxP + 1) * (extent / 2)), each step in double, or nothing
// when it has no int64 value: NaN, an infinity (maxP = 0) or a far-flung
// coordinate.
std::optional<std::int64_t> mapAxis(float c, float maxP, float extent) {
    const double scaled = static_cast<double>(c) * 10.0 / static_cast<double>(maxP) + 1.0;
    const double v = scaled * (static_cast<double>(extent) / 2.0);
    // floor(v) is in range exactly when v is: 2^63 itself is out of range,
    // -2^63 is the smallest int64.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(v >= -kLimit && v < kLimit)) {
        return std::nullopt;
    }
    // The floor as truncation, one less for a negative fraction: no rounding
    // call and no branch for the dots' hot path.
    const auto truncated = static_cast<std::int64_t>(v);
    return truncated - (static_cast<double>(truncated) > v ? 1 : 0);
}

// SwarmPlot::map, kept in this file so that every dot's mapping is inlined.
std::optional<SurfacePoint> mapPoint(float x, float y, float maxP, float width, float height) {
    const auto px = mapAxis(x, maxP, width);
    const auto py = mapAxis(y, maxP, height);
    if (!px || !py) {
        return std::nullopt;
    }
    return SurfacePoint{*px, *py};
}

}  // namespace

void SwarmPlot::clear() { surface_.setBackground(kBlack); }

std::optional<SurfacePoint> SwarmPlot::map(float x, float y, float maxP, float width,
                                           float height) {
    return mapPoint(x, y, maxP, width, height);
}

void SwarmPlot::draw(float x, float y, Rgb colour) {
    // The surface may be resized between dots, so its size is read every time.
    const float width = surface_.innerWidth();
    const float height = surface_.innerHeight();
    const auto p = mapPoint(x, y, maxP_, width, height);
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
