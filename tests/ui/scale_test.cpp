// Runs in its own process with QT_SCALE_FACTOR=2: the whole window at twice
// the pixels, as on a high-resolution screen.

#include <gtest/gtest.h>

#include <QScreen>

#include "tests/support/window_test.h"
#include "tests/ui/plot_picture.h"
#include "ui/plot_widget.h"

namespace corvane {
namespace {

class ScaleTwo : public testing::WindowTest {
protected:
    void SetUp() override {
        ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
        WindowTest::SetUp();
    }
};

TEST_F(ScaleTwo, TheWindowIsTwiceAsLargeInDevicePixels) {
    EXPECT_EQ(window().devicePixelRatioF(), 2.0);
    EXPECT_EQ(window().size(), clientPixelSize());
    const QImage shot = window().grab().toImage();
    EXPECT_EQ(shot.size(), clientPixelSize() * 2);
}

TEST_F(ScaleTwo, EveryCaptionStillFitsItsBox) {
    const QFont font = window().font();
    for (const ItemRow& row : kWindowLayout) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(widget(row.item)->geometry(), pixelRect(row.twips));
        EXPECT_TRUE(captionFits(row, font));
    }
}

TEST_F(ScaleTwo, ThePlotDrawsCrispDotsOfThreeLogicalPixels) {
    auto* plot = get<PlotWidget>(Item::picSwarm1);
    PlotWidgetSurface surface(*plot);
    EXPECT_EQ(plot->backingSize(), plot->contentsRect().size() * 2);
    // Still measured in logical pixels: the swarm's mapping does not change.
    EXPECT_FLOAT_EQ(surface.innerWidth(), static_cast<float>(plot->contentsRect().width() * 15));

    surface.setBackground(kBlack);
    const SurfaceDot dot{10.0F * 15.0F, 20.0F * 15.0F, kRed};
    surface.setPoints({&dot, 1});
    surface.present();
    const QImage shot = plot->grab().toImage();
    ASSERT_EQ(shot.devicePixelRatio(), 2.0);
    // Logical pixels 9 to 11 across and 19 to 21 down are device pixels 18
    // to 23 and 38 to 43, each one sharp, with nothing bleeding around them.
    const QPoint inner = plot->contentsRect().topLeft() * 2;
    for (int y = 36; y <= 45; ++y) {
        for (int x = 16; x <= 25; ++x) {
            const bool inDot = x >= 18 && x <= 23 && y >= 38 && y <= 43;
            EXPECT_EQ(shot.pixelColor(inner + QPoint(x, y)),
                      inDot ? QColor(Qt::red) : QColor(Qt::black))
                << "device pixel " << x << "," << y;
        }
    }
}

TEST(ScaleTwoPlot, EdgesOverlapsAndFarDotsGiveThePictureInTwoByTwoBlocks) {
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
    PlotWidget plot;
    plot.resize(testing::kPictureWidgetSize);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    PlotWidgetSurface surface(plot);
    testing::drawPicture(surface);
    EXPECT_EQ(testing::shownPicture(plot), testing::pictureAt(2));
}

}  // namespace
}  // namespace corvane
