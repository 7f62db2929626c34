#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/parallelism.h"
#include "output/landscape_grid.h"
#include "output/plot_surface.h"

namespace corvane {

// How a landscape's values become colours: a logarithmic scale where most
// of them crowd the low end of their span (Rosenbrock's valley, any
// function zoomed out far beyond its minimum), a linear one otherwise;
// contour lines at round values.
struct ColourScale {
    bool logarithmic = false;
    double low = 0.0;   // the value at the scale's dark end
    double high = 1.0;  // and at its light end
    // Values where contour lines run, increasing, within low..high.
    std::vector<double> levels;
    // The values the colour bar names: powers of ten on a logarithmic scale,
    // round steps on a linear one.
    std::vector<double> ticks;
};

ColourScale scaleFor(const LandscapeGrid& grid);

// Where a value stands on the scale, from 0 (low) to 1 (high), clamped.
double scalePosition(const ColourScale& scale, double value);

// The colour at a position of the scale: lightness rising evenly from a
// dark blue through teal to a light green, hues that none of the dots'
// (red, yellow, white) comes near.
Rgb scaleColour(double position);

// The grid as 0xffRRGGBB pixels row by row, with contour lines lineWidth
// pixels wide, lighter on the dark end and darker on the light one. Each
// value is placed in one of kScaleSteps steps of the scale, whose colours
// and bands between levels are worked out once: a full-HD picture has two
// million points. A row is stepped and coloured while its values are at
// hand, each point's value read once.
inline constexpr int kScaleSteps = 4096;
void colourLandscape(const LandscapeGrid& grid, const ColourScale& scale, int lineWidth,
                     std::span<std::uint32_t> pixels, const Parallelism& parallelism);

}  // namespace corvane
