#include "output/view_frame.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

double unitsPerPixel(const ViewFrame& frame, double width, double height) {
    return 2.0 * frame.halfShort / std::max(1.0, std::min(width, height));
}

// The swarm's coordinates are floats: closer than a millionth of the
// centre's size their pixels no longer differ, and past 1e33 the plane
// leaves the floats altogether. A view of no size at all (one particle
// followed, a run of zooms) would make every pixel's arithmetic infinite.
constexpr double kFarthest = 1e33;
constexpr double kClosestShare = 1e-6;
constexpr double kClosest = 1e-12;

ViewFrame limited(ViewFrame frame) {
    frame.centreX = std::clamp(frame.centreX, -kFarthest, kFarthest);
    frame.centreY = std::clamp(frame.centreY, -kFarthest, kFarthest);
    const double size = std::max(std::abs(frame.centreX), std::abs(frame.centreY));
    frame.halfShort =
        std::clamp(frame.halfShort, std::max(kClosest, kClosestShare * size), kFarthest);
    return frame;
}

}  // namespace

PlaneView ViewFrame::over(double width, double height) const {
    const double unit = unitsPerPixel(*this, width, height);
    return {centreX - unit * width / 2.0, centreX + unit * width / 2.0,
            centreY - unit * height / 2.0, centreY + unit * height / 2.0};
}

ViewFrame ViewFrame::zoomedAbout(double px, double py, double width, double height,
                                 double factor) const {
    const PlaneView view = over(width, height);
    const double x = planeX(view, width, px);
    const double y = planeY(view, height, py);
    ViewFrame zoomed = *this;
    zoomed.halfShort = limited({x, y, halfShort / factor}).halfShort;
    const double unit = unitsPerPixel(zoomed, width, height);
    zoomed.centreX = x - (px - width / 2.0) * unit;
    zoomed.centreY = y - (py - height / 2.0) * unit;
    return limited(zoomed);
}

ViewFrame ViewFrame::dragged(double dx, double dy, double width, double height) const {
    const double unit = unitsPerPixel(*this, width, height);
    ViewFrame moved = *this;
    moved.centreX -= dx * unit;
    moved.centreY -= dy * unit;
    return limited(moved);
}

ViewFrame frameAround(const PlaneView& wanted, double width, double height) {
    const double shorter = std::max(1.0, std::min(width, height));
    // Half a side, in units, for each way the wanted span has to fit.
    const double acrossX = (wanted.right - wanted.left) / 2.0 * shorter / std::max(width, 1.0);
    const double acrossY = (wanted.bottom - wanted.top) / 2.0 * shorter / std::max(height, 1.0);
    return limited({(wanted.left + wanted.right) / 2.0, (wanted.top + wanted.bottom) / 2.0,
                    std::max(acrossX, acrossY)});
}

double pixelX(const PlaneView& view, double width, double x) {
    return (x - view.left) / (view.right - view.left) * width;
}

double pixelY(const PlaneView& view, double height, double y) {
    return (y - view.top) / (view.bottom - view.top) * height;
}

double planeX(const PlaneView& view, double width, double px) {
    return view.left + px / width * (view.right - view.left);
}

double planeY(const PlaneView& view, double height, double py) {
    return view.top + py / height * (view.bottom - view.top);
}

}  // namespace corvane
