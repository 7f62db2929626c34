#include "ui/plot_widget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "tests/ui/plot_picture.h"

namespace corvane {
namespace {

// A bare plot, 100 x 80 with its two-pixel sunken frame: 96 x 76 inside.
class PlotWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        plot_.resize(100, 80);
        plot_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot_));
        surface_.setBackground(kBlack);
    }

    // The colour at a point of the inner area, read back from a repaint.
    QColor at(int x, int y) {
        const QImage shot = plot_.grab().toImage();
        const QPoint inner = plot_.contentsRect().topLeft() + QPoint(x, y);
        return shot.pixelColor(inner * shot.devicePixelRatio());
    }

    PlotWidget plot_;
    PlotWidgetSurface surface_{plot_};
};

TEST_F(PlotWidgetTest, ReportsItsInnerAreaInTwips) {
    EXPECT_EQ(plot_.contentsRect().size(), QSize(96, 76));
    EXPECT_FLOAT_EQ(surface_.innerWidth(), 96.0F * 15.0F);
    EXPECT_FLOAT_EQ(surface_.innerHeight(), 76.0F * 15.0F);
}

TEST_F(PlotWidgetTest, DrawsThreePixelDotsCentredOnTheTwipPoint) {
    // (150, 300) twips is pixel (10, 20); 164 twips still falls in pixel 10.
    surface_.setPoint(164.0F, 300.0F, kRed);
    surface_.present();
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            EXPECT_EQ(at(10 + dx, 20 + dy), QColor(Qt::red)) << dx << "," << dy;
        }
    }
    EXPECT_EQ(at(8, 20), QColor(Qt::black));
    EXPECT_EQ(at(12, 20), QColor(Qt::black));
    EXPECT_EQ(at(10, 18), QColor(Qt::black));
    EXPECT_EQ(at(10, 22), QColor(Qt::black));

    // Later dots paint over earlier ones, in their own colour.
    surface_.setPoint(180.0F, 300.0F, kWhite);
    surface_.present();
    EXPECT_EQ(at(10, 20), QColor(Qt::red));
    EXPECT_EQ(at(11, 20), QColor(Qt::white));
    EXPECT_EQ(at(13, 20), QColor(Qt::white));
}

TEST_F(PlotWidgetTest, KeepsItsDotsThroughRepaintsUntilTheBackgroundIsSet) {
    surface_.setPoint(450.0F, 450.0F, kYellow);
    surface_.present();
    plot_.hide();
    plot_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot_));
    plot_.repaint();
    EXPECT_EQ(at(30, 30), QColor(Qt::yellow));

    surface_.setBackground(kBlack);
    EXPECT_EQ(at(30, 30), QColor(Qt::black));
}

TEST_F(PlotWidgetTest, ClipsDotsAtAndBeyondTheEdges) {
    surface_.setPoint(0.0F, 0.0F, kRed);
    surface_.present();
    EXPECT_EQ(at(0, 0), QColor(Qt::red));
    EXPECT_EQ(at(1, 1), QColor(Qt::red));
    EXPECT_EQ(at(2, 2), QColor(Qt::black));

    surface_.setPoint(96.0F * 15.0F, 76.0F * 15.0F, kRed);
    surface_.present();
    EXPECT_EQ(at(95, 75), QColor(Qt::red));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float far : {-1e9F, 1e9F, nan, inf, -inf}) {
        surface_.setPoint(far, 300.0F, kWhite);
        surface_.setPoint(300.0F, far, kWhite);
    }
    surface_.present();
    // The frame is untouched: dots stay inside the inner area.
    const QImage shot = plot_.grab().toImage();
    EXPECT_NE(shot.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(at(20, 20), QColor(Qt::black));
}

TEST_F(PlotWidgetTest, RepaintsOncePerPresentNotPerDot) {
    struct PaintCounter : QObject {
        bool eventFilter(QObject* /*watched*/, QEvent* event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
        int paints = 0;
    } counter;
    QCoreApplication::processEvents();
    plot_.installEventFilter(&counter);
    for (int i = 0; i < 50; ++i) {
        surface_.setPoint(static_cast<float>(i * 20), 300.0F, kRed);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);

    surface_.present();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(at(40, 20), QColor(Qt::red));
}

// Dots go into the next picture: the shown one changes only at present(),
// the next one starts with everything shown so far, and a present with
// nothing drawn since keeps the latest picture.
TEST_F(PlotWidgetTest, ShowsTheNextPictureAtPresentWithEveryDotSinceTheWipe) {
    const QColor black(Qt::black);
    surface_.setPoint(150.0F, 300.0F, kRed);
    EXPECT_EQ(at(10, 20), black) << "not before present";
    surface_.present();
    EXPECT_EQ(at(10, 20), QColor(Qt::red));

    surface_.setPoint(450.0F, 450.0F, kYellow);
    EXPECT_EQ(at(30, 30), black);
    surface_.present();
    EXPECT_EQ(at(30, 30), QColor(Qt::yellow));
    EXPECT_EQ(at(10, 20), QColor(Qt::red)) << "the earlier dot is in the next picture too";

    surface_.present();
    EXPECT_EQ(at(30, 30), QColor(Qt::yellow)) << "nothing new: the latest stays";
    EXPECT_EQ(at(10, 20), QColor(Qt::red));

    surface_.setPoint(600.0F, 600.0F, kWhite);
    surface_.present();
    EXPECT_EQ(at(40, 40), QColor(Qt::white));
    EXPECT_EQ(at(30, 30), QColor(Qt::yellow));
    EXPECT_EQ(at(10, 20), QColor(Qt::red));
}

// However many dots a present shows, the next picture gets them too:
// drawn again up to kRedrawnDots, copied with the shown picture beyond.
TEST_F(PlotWidgetTest, EveryDotOfAPresentReachesTheNextPictureToo) {
    for (const std::size_t count : {PlotWidget::kRedrawnDots, PlotWidget::kRedrawnDots + 1}) {
        surface_.setBackground(kBlack);
        std::vector<SurfaceDot> dots;
        for (std::size_t k = 0; k < count; ++k) {
            // Pixels 3, 6, ... across, 30 a row.
            const std::size_t column = k % 30;
            const std::size_t row = k / 30;
            dots.push_back(
                {static_cast<float>(45 + column * 45), static_cast<float>(45 + row * 45), kYellow});
        }
        surface_.setPoints(dots);
        surface_.present();
        surface_.setPoint(93.0F * 15.0F, 70.0F * 15.0F, kRed);
        surface_.present();
        EXPECT_EQ(at(93, 70), QColor(Qt::red)) << count << " dots";
        const std::size_t last = count - 1;
        EXPECT_EQ(at(3, 3), QColor(Qt::yellow)) << count << " dots";
        EXPECT_EQ(at(static_cast<int>(3 + last % 30 * 3), static_cast<int>(3 + last / 30 * 3)),
                  QColor(Qt::yellow))
            << count << " dots";
    }
}

// One thread draws the next picture, the copy of the shown one first, while
// the widget's thread paints the shown one; the thread sanitizer watches.
TEST_F(PlotWidgetTest, AnotherThreadDrawsTheNextPictureWhileTheShownOneIsPainted) {
    surface_.setPoint(150.0F, 300.0F, kRed);
    surface_.present();
    std::thread drawer([this] {
        for (int k = 0; k < 2000; ++k) {
            surface_.setPoint(static_cast<float>(300 + k % 60 * 15), 900.0F, kYellow);
        }
    });
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(at(10, 20), QColor(Qt::red));
    }
    drawer.join();
    surface_.present();
    EXPECT_EQ(at(20, 60), QColor(Qt::yellow));
    EXPECT_EQ(at(10, 20), QColor(Qt::red));
}

TEST(PlotPicture, EdgesOverlapsAndFarDotsGiveTheHandCheckedPicture) {
    PlotWidget plot;
    plot.resize(testing::kPictureWidgetSize);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    PlotWidgetSurface surface(plot);
    // Twice: a fresh image, then one wiped in place.
    for (int pass = 0; pass < 2; ++pass) {
        testing::drawPicture(surface);
        EXPECT_EQ(testing::shownPicture(plot), testing::pictureAt(1)) << "pass " << pass;
    }
}

}  // namespace
}  // namespace corvane
