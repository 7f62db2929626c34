#pragma once

#include <cstdint>
#include <span>

namespace corvane {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kYellow{255, 255, 0};
inline constexpr Rgb kWhite{255, 255, 255};

// A dot placed on the surface: its centre in twips and its colour.
struct SurfaceDot {
    float x;
    float y;
    Rgb colour;
    friend bool operator==(const SurfaceDot&, const SurfaceDot&) = default;
};

// The drawing area of the plot, measured in twips from its top-left corner,
// y growing downwards. It draws dots of its own fixed width.
class PlotSurface {
public:
    virtual ~PlotSurface() = default;
    virtual float innerWidth() const = 0;
    virtual float innerHeight() const = 0;
    // Wipes everything drawn.
    virtual void setBackground(Rgb colour) = 0;
    // Dots in order, each centred on its point and drawn over the ones
    // before it; points off the surface are clipped.
    virtual void setPoints(std::span<const SurfaceDot> dots) = 0;
    // Shows what was drawn since the last call; once per generation.
    virtual void present() {}
};

}  // namespace corvane
