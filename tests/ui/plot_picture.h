#pragma once

// A small plot's picture, checked by hand: dots on its corners, across and
// just beyond each edge, overlapping and erased, far off and not numbers.
// Shared by the plot's tests at one and at two device pixels a pixel.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "output/plot_surface.h"
#include "ui/plot_widget.h"

namespace corvane::testing {

// 16 x 10 logical pixels inside the two-pixel frame.
inline const QSize kPictureWidgetSize(20, 14);

// Dots in twips: pixel p spans twips 15p to 15p + 14.
using PictureDot = SurfaceDot;

// In the order drawn; the comment names the pixel each dot is centred on.
inline std::vector<PictureDot> pictureDots() {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kMax = std::numeric_limits<float>::max();
    std::vector<PictureDot> dots = {
        {7.0F, 14.0F, kRed},        // (0, 0): the top-left corner
        {134.0F, -1.0F, kRed},      // (8, -1): its lower row shows
        {60.0F, -16.0F, kRed},      // (4, -2): just out of sight
        {90.0F, 60.0F, kRed},       // (6, 4)
        {119.0F, 89.0F, kYellow},   // (7, 5): over the red one
        {75.0F, 45.0F, kBlack},     // (5, 3): an erase cutting both
        {-1.0F, 75.0F, kWhite},     // (-1, 5): its right column shows
        {-30.0F, 120.0F, kWhite},   // (-2, 8): just out of sight
        {240.0F, 90.0F, kYellow},   // (16, 6): its left column shows
        {255.0F, 30.0F, kYellow},   // (17, 2): just out of sight
        {225.0F, 149.0F, kWhite},   // (15, 9): the bottom-right corner
        {59.0F, 150.0F, kYellow},   // (3, 10): its top row shows
        {165.0F, 179.0F, kYellow},  // (11, 11): just out of sight
    };
    for (const float far : {-1e9F, 1e9F, kMax, -kMax, kNaN, kInf, -kInf}) {
        dots.push_back({far, 60.0F, kWhite});
        dots.push_back({60.0F, far, kWhite});
    }
    return dots;
}

// What they leave, a character a logical pixel: . black, R red, Y yellow,
// W white.
inline const std::vector<std::string> kPicture = {
    "RR.....RRR......",  //
    "RR..............",  //
    "................",  //
    ".......R........",  //
    "W......YY.......",  //
    "W....RYYY......Y",  //
    "W.....YYY......Y",  //
    "...............Y",  //
    "..............WW",  //
    "..YYY.........WW",  //
};

inline void drawPicture(PlotSurface& surface) {
    surface.setBackground(kBlack);
    // In one batch, as the plot hands them over.
    surface.setPoints(pictureDots());
    surface.present();
}

inline char pictureChar(QColor colour) {
    if (colour == Qt::black) {
        return '.';
    }
    if (colour == Qt::red) {
        return 'R';
    }
    if (colour == Qt::yellow) {
        return 'Y';
    }
    return colour == Qt::white ? 'W' : '?';
}

// The picture as it should look at `ratio` device pixels a logical pixel.
inline std::vector<std::string> pictureAt(int ratio) {
    std::vector<std::string> rows;
    for (const std::string& logical : kPicture) {
        std::string row;
        for (const char c : logical) {
            row.append(static_cast<std::size_t>(ratio), c);
        }
        rows.insert(rows.end(), static_cast<std::size_t>(ratio), row);
    }
    return rows;
}

// The plot's inner area as it comes back from a repaint, in device pixels.
inline std::vector<std::string> shownPicture(PlotWidget& plot) {
    const QImage shot = plot.grab().toImage();
    const auto ratio = static_cast<int>(shot.devicePixelRatio());
    const QPoint inner = plot.contentsRect().topLeft() * ratio;
    const QSize size = plot.contentsRect().size() * ratio;
    std::vector<std::string> rows;
    for (int y = 0; y < size.height(); ++y) {
        std::string row;
        for (int x = 0; x < size.width(); ++x) {
            row.push_back(pictureChar(shot.pixelColor(inner + QPoint(x, y))));
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace corvane::testing
