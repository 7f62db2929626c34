#pragma once

#include <span>
#include <vector>

#include "engine/dot_plotter.h"
#include "output/plot_surface.h"

namespace corvane {

// The plane of the first two coordinates, zoomed tenfold on the centre of
// the initial scatter: -maxP/10..maxP/10 fills the surface.
class SwarmPlot final : public DotPlotter {
public:
    explicit SwarmPlot(PlotSurface& surface)
        : surface_(surface), scaled_(kBatchDots), placed_(kBatchDots) {}

    void setScale(float maxP) { maxP_ = maxP; }
    void clear();
    void present() { surface_.present(); }

    // Each dot at floor((c * 10 / maxP + 1) * (extent / 2)) per axis, in
    // double, in its kind's colour; a dot whose point is off the surface or
    // not a number is left out.
    void draw(std::span<const PlotDot> dots) override;

private:
    PlotSurface& surface_;
    float maxP_ = 100.0F;
    // A batch's mapped coordinates before the floor, and the dots placed on
    // the surface, which then go to it together.
    struct Scaled {
        double x;
        double y;
    };
    std::vector<Scaled> scaled_;
    std::vector<SurfaceDot> placed_;
};

}  // namespace corvane
