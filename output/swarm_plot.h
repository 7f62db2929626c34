#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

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
    explicit SwarmPlot(PlotSurface& surface)
        : surface_(surface), scaled_(kBatchDots), placed_(kBatchDots) {}

    void setScale(float maxP) { maxP_ = maxP; }
    void clear();
    void present() { surface_.present(); }

    void erase(float x, float y) override { drawOne(x, y, DotKind::erase); }
    void particle(float x, float y) override { drawOne(x, y, DotKind::particle); }
    void neighbourhoodBest(float x, float y) override { drawOne(x, y, DotKind::neighbourhoodBest); }
    void globalBest(float x, float y) override { drawOne(x, y, DotKind::globalBest); }
    void draw(std::span<const PlotDot> dots) override;

    // floor((c * 10 / maxP + 1) * (extent / 2)) per axis, in double; nothing
    // when a result is not finite or beyond the 64-bit range.
    static std::optional<SurfacePoint> map(float x, float y, float maxP, float width, float height);

private:
    void drawOne(float x, float y, DotKind kind) {
        const PlotDot dot{x, y, kind};
        draw({&dot, 1});
    }

    static constexpr std::size_t kBatchDots = 768;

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
