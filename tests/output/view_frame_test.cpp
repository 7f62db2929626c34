/*
 * Checks the geometry that turns a centre and a half extent into the stretch of plane shown on a
 * surface of a given pixel size. Frames are zoomed, dragged or fitted around a wanted view, then
 * turned into edges by over(), and planeX and planeY translate pixels back to plane coordinates
 * for comparison. The operations return new frames, so the starting frame stays available as the
 * reference.
 */
#include "output/view_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace corvane {
namespace {

TEST(ViewFrame, ZoomKeepsThePointUnderThePixel) {
    const ViewFrame frame{3.0, -2.0, 50.0};
    constexpr double kWidth = 900.0;
    constexpr double kHeight = 500.0;
    // Factors above one zoom in and those below zoom out: 1.25 takes halfShort from 50 to 40, and
    // 0.8 takes it to 62.5.
    for (const double factor : {1.25, 0.8, 7.0}) {
        for (const auto& [px, py] :
             {std::pair{10.0, 20.0}, std::pair{450.0, 250.0}, std::pair{899.0, 3.0}}) {
            const PlaneView before = frame.over(kWidth, kHeight);
            const ViewFrame zoomed = frame.zoomedAbout(px, py, kWidth, kHeight, factor);
            const PlaneView after = zoomed.over(kWidth, kHeight);
            EXPECT_NEAR(planeX(after, kWidth, px), planeX(before, kWidth, px), 1e-9);
            EXPECT_NEAR(planeY(after, kHeight, py), planeY(before, kHeight, py), 1e-9);
            EXPECT_DOUBLE_EQ(zoomed.halfShort, frame.halfShort / factor);
        }
    }
}

TEST(ViewFrame, AFrameAroundAViewShowsAllOfItUnstretched) {
    // The edges are left, right, top, bottom, so this view is 40 wide and 1 high, and the width
    // decides the scale on both surfaces.
    const PlaneView wanted{-10.0, 30.0, 5.0, 6.0};
    for (const auto& [width, height] : {std::pair{800.0, 600.0}, std::pair{300.0, 900.0}}) {
        const PlaneView shown = frameAround(wanted, width, height).over(width, height);
        EXPECT_LE(shown.left, wanted.left);
        EXPECT_GE(shown.right, wanted.right);
        EXPECT_LE(shown.top, wanted.top);
        EXPECT_GE(shown.bottom, wanted.bottom);
        // Plane units per pixel must agree on both axes: 40 across 800 pixels is 0.05, so 600
        // pixels of height show 30 units, not the 1 asked for.
        EXPECT_NEAR((shown.right - shown.left) / width, (shown.bottom - shown.top) / height, 1e-12);
        // Tight along the wider span.
        EXPECT_NEAR(shown.right - shown.left, wanted.right - wanted.left, 1e-9);
    }
}

TEST(ViewFrame, ADragMovesThePlaneWithThePointer) {
    const ViewFrame frame{0.0, 0.0, 10.0};
    const PlaneView before = frame.over(200.0, 100.0);
    // The offsets are in pixels, and the surface size is needed to turn them into plane units.
    const PlaneView after = frame.dragged(20.0, -10.0, 200.0, 100.0).over(200.0, 100.0);
    // What was at pixel (50, 50) is now at (70, 40).
    EXPECT_NEAR(planeX(after, 200.0, 70.0), planeX(before, 200.0, 50.0), 1e-12);
    EXPECT_NEAR(planeY(after, 100.0, 40.0), planeY(before, 100.0, 50.0), 1e-12);
}

// However far a view is zoomed, followed or dragged, its pixels stay apart
// and finite: a view of no width made every pixel's arithmetic infinite.
TEST(ViewFrame, NoViewShrinksBelowItsFloatsOrGrowsPastThem) {
    constexpr double kWidth = 1920.0;
    constexpr double kHeight = 1080.0;
    struct Case {
        const char* name;
        ViewFrame frame;
    };
    ViewFrame zoomedIn{3.0, -2.0, 50.0};
    ViewFrame zoomedOut = zoomedIn;
    ViewFrame farAway = zoomedIn;
    // Without a limit, 3000 steps of 1.25 would change the extent by a factor of about 1e290, far
    // outside the range of a float though still within a double's.
    for (int k = 0; k < 3000; ++k) {
        zoomedIn = zoomedIn.zoomedAbout(700.0, 300.0, kWidth, kHeight, 1.25);
        zoomedOut = zoomedOut.zoomedAbout(700.0, 300.0, kWidth, kHeight, 0.8);
        farAway = farAway.dragged(-1e30, 1e30, kWidth, kHeight);
    }
    // The particle cases have no width or height at all, so dividing by their extent would fail
    // unless a least size is imposed. The last case starts from edges that no float can hold.
    const Case cases[] = {
        {"zoomed in", zoomedIn},
        {"zoomed out", zoomedOut},
        {"dragged away", farAway},
        {"one particle followed", frameAround({4.5, 4.5, -7.25, -7.25}, kWidth, kHeight)},
        {"one particle far out", frameAround({1e30, 1e30, 1e30, 1e30}, kWidth, kHeight)},
        {"the largest range", frameAround({-1e300, 1e300, -1e300, 1e300}, kWidth, kHeight)},
    };
    for (const Case& c : cases) {
        const PlaneView view = c.frame.over(kWidth, kHeight);
        for (const double edge : {view.left, view.right, view.top, view.bottom}) {
            // Narrowed first because an edge of 1e300 is finite as a double but not as a float.
            EXPECT_TRUE(std::isfinite(static_cast<float>(edge))) << c.name << ": " << edge;
        }
        const double unit = (view.right - view.left) / kWidth;
        EXPECT_GT(unit, 0.0) << c.name;
        const double centre = std::max(std::abs(c.frame.centreX), std::abs(c.frame.centreY));
        // The bound applies to the width of the whole view, relative to the larger centre
        // coordinate: a centre at 1e30 needs a view at least 1e24 wide.
        EXPECT_GE(unit * kWidth, 1e-6 * centre) << c.name << ": pixels closer than the floats";
    }
}

}  // namespace
}  // namespace corvane
