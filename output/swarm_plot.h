#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/dot_plotter.h"
#include "output/plot_surface.h"

namespace corvane {

// Every colour the plot draws with, in DotKind's order: the erase dot is
// the background.
inline constexpr std::array<Rgb, 4> kPlotColours{kBlack, kRed, kYellow, kWhite};

// The plane of the first two coordinates, zoomed tenfold on the centre of
// the initial scatter: -maxP/10..maxP/10 fills the surface.
class SwarmPlot final : public DotPlotter {
public:
    explicit SwarmPlot(PlotSurface& surface);

    void setScale(float maxP) { maxP_ = maxP; }
    void clear();
    void present() { surface_.present(); }

    // Each dot at floor((c * 10 / maxP + 1) * (extent / 2)) per axis, in
    // double, in its kind's colour; a dot whose point is off the surface or
    // not a number is left out.
    void draw(std::span<const PlotDot> dots) override;

    // A batch's dots as mapped: where each lands, and whether it does.
    struct Mapped {
        std::array<float, kBatchDots> x;
        std::array<float, kBatchDots> y;
        std::array<std::uint8_t, kBatchDots> lands;
    };

private:
    PlotSurface& surface_;
    float maxP_ = 1.0F;  // every run sets its own before it draws
    // The batch in hand as mapped, in arrays of its own so that the mapping
    // vectorises; the dots that land are then placed and go together.
    Mapped mapped_{};
    std::array<std::uint16_t, kBatchDots> landing_{};
    std::vector<SurfaceDot> placed_;
};

}  // namespace corvane
