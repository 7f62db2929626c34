#pragma once

#include "output/landscape_grid.h"

namespace corvane {

// Which part of the plane a picture shows: its centre and how far the
// picture's shorter side reaches from it, the same units a pixel both
// ways, so that a window of any shape shows the plane unstretched and a
// resize keeps what was in view.
struct ViewFrame {
    double centreX = 0.0;
    double centreY = 0.0;
    double halfShort = 1.0;

    // The plane under a picture of width x height pixels.
    PlaneView over(double width, double height) const;
    // Zoomed by factor (above 1: closer), the plane point under pixel
    // (px, py) staying where it is.
    ViewFrame zoomedAbout(double px, double py, double width, double height, double factor) const;
    // Moved by (dx, dy) pixels: the plane follows a drag.
    ViewFrame dragged(double dx, double dy, double width, double height) const;
    friend bool operator==(const ViewFrame&, const ViewFrame&) = default;
};

// The frame that shows all of left..right x top..bottom in a picture of
// width x height, centred.
ViewFrame frameAround(const PlaneView& wanted, double width, double height);

// A plane point's pixel in a picture of width x height showing view, and
// back.
double pixelX(const PlaneView& view, double width, double x);
double pixelY(const PlaneView& view, double height, double y);
double planeX(const PlaneView& view, double width, double px);
double planeY(const PlaneView& view, double height, double py);

}  // namespace corvane
