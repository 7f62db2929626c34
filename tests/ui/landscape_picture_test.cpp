#include "ui/landscape_picture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include <cmath>
#include <utility>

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

// A picture's size, and a scene whose last landscape is heat, drawn for
// heatView.
constexpr QSize kPictureSize(800, 560);

LandscapeScene sceneWithHeat(QImage heat, const PlaneView& heatView) {
    LandscapeScene scene;
    scene.heat = std::move(heat);
    scene.heatView = heatView;
    return scene;
}

// Until a new landscape comes, the last one is shown moved and scaled to
// the view, however far the view has gone from it: a wheel or the + key
// held down zooms faster than landscapes are drawn, down to a view
// narrower than the resolution of its centre.
TEST(LandscapePicture, TheLastLandscapeShowsScaledToAViewZoomedFarPastIt) {
    // The plane's origin at the middle of heat pixel (200, 150), where a
    // view zoomed into it keeps every digit.
    LandscapeScene scene = sceneWithHeat(telltaleHeat(400, 300), {-100.25, 99.75, -75.25, 74.75});
    const QSize size = kPictureSize;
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

// A view moved past the last landscape shows that landscape's edges
// carried on to the plot's until its own comes, not a band of the ground:
// the column, row or corner beside each uncovered part.
TEST(LandscapePicture, AViewMovedPastTheLastLandscapeCarriesItsEdgesOn) {
    LandscapeScene scene = sceneWithHeat(telltaleHeat(200, 150), {-100.0, 100.0, -75.0, 75.0});
    const QSize size = kPictureSize;
    const QRectF plot = landscapeLayout(QSizeF(size)).plot;
    const double halfHeight = 100.0 * plot.height() / plot.width();
    struct Case {
        const char* name;
        double shiftX;  // of the view, in plane units
        double shiftY;
        QPointF at;  // in the plot, as shares of its size
        int column;  // of the heat expected there
        int row;
    };
    const Case cases[] = {
        {"left band", -60.0, 0.0, {0.05, 0.5}, 0, 75},
        {"right band", 60.0, 0.0, {0.95, 0.5}, 199, 75},
        {"top band", 0.0, -60.0, {0.5, 0.05}, 100, 0},
        {"bottom band", 0.0, 60.0, {0.5, 0.95}, 100, 149},
        {"top-left corner", -60.0, -60.0, {0.02, 0.02}, 0, 0},
        {"bottom-right corner", 60.0, 60.0, {0.98, 0.98}, 199, 149},
    };
    for (const Case& c : cases) {
        scene.view = {-100.0 + c.shiftX, 100.0 + c.shiftX, -halfHeight + c.shiftY,
                      halfHeight + c.shiftY};
        const QImage image = landscapeImage(scene, size, 1.0, QGuiApplication::palette());
        const QPoint at(static_cast<int>(plot.left() + c.at.x() * plot.width()),
                        static_cast<int>(plot.top() + c.at.y() * plot.height()));
        const QColor shown = image.pixelColor(at);
        // The edge carried on exactly; along it, where the plane is.
        const auto expect = [&](int value, int expected, int last, const char* what) {
            if (expected == 0 || expected == last) {
                EXPECT_EQ(value, expected) << c.name << ", " << what;
            } else {
                EXPECT_NEAR(value, expected, 2) << c.name << ", " << what;
            }
        };
        expect(shown.red(), c.column, 199, "column");
        expect(shown.green(), c.row, 149, "row");
    }
}

}  // namespace
}  // namespace corvane
