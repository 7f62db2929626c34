#include "ui/landscape_picture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include <cmath>

namespace corvane {
namespace {

// A landscape whose every pixel tells where it is: red the column, green
// the row.
QImage telltaleHeat(int columns, int rows) {
    QImage heat(columns, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            heat.setPixel(x, y, qRgb(x % 256, y % 256, 0));
        }
    }
    return heat;
}

// Until a new landscape comes, the last one is shown moved and scaled to
// the view, however far the view has gone from it: a wheel or the + key
// held down zooms faster than landscapes are drawn, down to a view
// narrower than the resolution of its centre.
TEST(LandscapePicture, TheLastLandscapeShowsScaledToAViewZoomedFarPastIt) {
    LandscapeScene scene;
    scene.heat = telltaleHeat(400, 300);
    // The plane's origin at the middle of heat pixel (200, 150), where a
    // view zoomed into it keeps every digit.
    scene.heatView = {-100.25, 99.75, -75.25, 74.75};
    const QSize size(800, 560);
    const QRectF plot = landscapeLayout(QSizeF(size)).plot;
    const QPoint middle = plot.center().toPoint();
    for (const double zoom : {1e3, 1e9, 1e14, 1e17, 1e40}) {
        const double halfWidth = 100.0 / zoom;
        const double halfHeight = halfWidth * plot.height() / plot.width();
        scene.view = {-halfWidth, halfWidth, -halfHeight, halfHeight};
        const QColor shown =
            landscapeImage(scene, size, 1.0, QGuiApplication::palette()).pixelColor(middle);
        EXPECT_EQ(shown.red(), 200) << "zoomed " << zoom;
        EXPECT_EQ(shown.green(), 150) << "zoomed " << zoom;
    }
    // Far from the origin a view that narrow has no width left at all, and
    // the last landscape, to one side of it, stands at an infinite distance.
    scene.heatView = {16.6, 16.8, -0.15, -0.01};
    const QColor base = QGuiApplication::palette().color(QPalette::Base);
    for (const PlaneView& view : {PlaneView{-55.7, -55.7, -16.2, -16.2},
                                  PlaneView{-55.7, std::nextafter(-55.7, 0.0), -16.2, -16.2}}) {
        scene.view = view;
        const QColor shown =
            landscapeImage(scene, size, 1.0, QGuiApplication::palette()).pixelColor(middle);
        EXPECT_EQ(shown, base) << view.left;
    }
}

}  // namespace
}  // namespace corvane
