#pragma once

#include <cstdint>
#include <optional>

#include "engine/dot_plotter.h"
#include "output/plot_surface.h"

namespace corvane {

struct SurfacePoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const SurfacePoint&, const SurfacePoint&) = default;
};

// The plane of the first two coordinates, zoomed tenfold on the centre of
// the initial scatter: -maxP/10..maxP/10 fills the surface.
class SwarmPlot final : public DotPlotter {
public:
    explicit SwarmPlot(PlotSurface& surface) : surface_(surface) {}

    void setScale(float maxP) { maxP_ = maxP; }
    void clear();
    void present() { surface_.present(); }

    void erase(float x, float y) override { draw(x, y, kBlack); }
    void particle(float x, float y) override { draw(x, y, kRed); }
    void neighbourhoodBest(float x, float y) override { draw(x, y, kYellow); }
    void globalBest(float x, float y) override { draw(x, y, kWhite); }

    // floor((c * 10 / maxP + 1) * (extent / 2)) per axis, in double; nothing
    // when a result is not finite or beyond the 64-bit range.
    static std::optional<SurfacePoint> map(float x, float y, float maxP, float width, float height);

private:
    void draw(float x, float y, Rgb colour);

    PlotSurface& surface_;
    float maxP_ = 100.0F;
};

}  // namespace corvane
