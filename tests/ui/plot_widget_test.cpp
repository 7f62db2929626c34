#include "ui/plot_widget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTest>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include "engine/dot_plotter.h"
#include "tests/ui/plot_picture.h"
#include "ui/dot_canvas.h"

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

    // One dot, in a batch of its own, shown.
    void dot(float x, float y, Rgb colour) {
        const SurfaceDot one{x, y, colour};
        surface_.setPoints({&one, 1});
        surface_.present();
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
    dot(164.0F, 300.0F, kRed);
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
    dot(180.0F, 300.0F, kWhite);
    EXPECT_EQ(at(10, 20), QColor(Qt::red));
    EXPECT_EQ(at(11, 20), QColor(Qt::white));
    EXPECT_EQ(at(13, 20), QColor(Qt::white));
}

// A point goes to the pixel its floor in pixels gives, 15 twips a pixel:
// whole twips and fractions, either side of 0 and of a pixel's edge, where a
// truncation or a rounding would move the dot by one. Each dot is seen by
// the pixels it covers on row 20, c - 1 to c + 1, and the one beyond.
TEST_F(PlotWidgetTest, PlacesEachPointOnThePixelOfItsFloor) {
    struct Case {
        float twips;
        int centre;
    };
    const Case cases[] = {
        {0.0F, 0},    {14.0F, 0},   {15.0F, 1},    {44.0F, 2},    {45.0F, 3},
        {-1.0F, -1},  {-15.0F, -1}, {-16.0F, -2},  {14.75F, 0},   {15.25F, 1},
        {-0.25F, -1}, {-15.5F, -2}, {1424.0F, 94}, {1425.0F, 95}, {1439.5F, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.twips << " twips");
        surface_.setBackground(kBlack);
        dot(c.twips, 300.0F, kRed);
        for (int x = c.centre - 2; x <= c.centre + 2; ++x) {
            if (x < 0 || x >= 96) {
                continue;
            }
            const bool covered = std::abs(x - c.centre) <= 1;
            EXPECT_EQ(at(x, 20), covered ? QColor(Qt::red) : QColor(Qt::black)) << "pixel " << x;
        }
    }
}

TEST_F(PlotWidgetTest, KeepsItsDotsThroughRepaintsUntilTheBackgroundIsSet) {
    dot(450.0F, 450.0F, kYellow);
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
    dot(0.0F, 0.0F, kRed);
    EXPECT_EQ(at(0, 0), QColor(Qt::red));
    EXPECT_EQ(at(1, 1), QColor(Qt::red));
    EXPECT_EQ(at(2, 2), QColor(Qt::black));

    dot(96.0F * 15.0F, 76.0F * 15.0F, kRed);
    EXPECT_EQ(at(95, 75), QColor(Qt::red));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float far : {-1e9F, 1e9F, nan, inf, -inf}) {
        dot(far, 300.0F, kWhite);
        dot(300.0F, far, kWhite);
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
        const SurfaceDot one{static_cast<float>(i * 20), 300.0F, kRed};
        surface_.setPoints({&one, 1});
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);

    surface_.present();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(at(40, 20), QColor(Qt::red));
}

// A batch longer than the plot hands over at once: every dot lands, in
// order, the last ones too.
TEST_F(PlotWidgetTest, DrawsAWholeLongBatchInOrder) {
    // Red sweeps along row 40 again and again, then the last 40 dots paint
    // pixels 10 to 49 white, the last of them at pixel 49.
    const std::size_t count = 2 * kBatchDots + 50;
    std::vector<SurfaceDot> dots;
    for (std::size_t k = 0; k < count; ++k) {
        const auto pixel = static_cast<float>(k % 96);
        dots.push_back({pixel * 15.0F, 600.0F, k + 40 >= count ? kWhite : kRed});
    }
    ASSERT_EQ((count - 1) % 96, 49U);
    surface_.setPoints(dots);
    surface_.present();
    for (const int x : {7, 60, 95}) {
        EXPECT_EQ(at(x, 40), QColor(Qt::red)) << "pixel " << x;
    }
    for (const int x : {11, 30, 49}) {
        EXPECT_EQ(at(x, 40), QColor(Qt::white)) << "pixel " << x;
    }
}

// Dots spacing apart from offset on, across the inner area and past its
// edges, the whole grid given repeats times.
std::vector<CanvasDot> gridDots(int offset, int spacing, QSize inner, QRgb colour,
                                std::size_t repeats) {
    std::vector<CanvasDot> dots;
    for (int y = offset; y <= inner.height() + 2; y += spacing) {
        for (int x = offset; x <= inner.width() + 2; x += spacing) {
            dots.push_back({x, y, colour});
        }
    }
    const std::size_t grid = dots.size();
    while (dots.size() < repeats * grid) {
        dots.insert(dots.end(), dots.begin(), dots.begin() + static_cast<std::ptrdiff_t>(grid));
    }
    return dots;
}

int pixelsApart(const QImage& shot, QPoint origin, const QImage& expected) {
    int wrong = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            wrong += shot.pixel(origin + QPoint(x, y)) != expected.pixel(x, y) ? 1 : 0;
        }
    }
    return wrong;
}

// Across many presents the shown picture holds every dot since the wipe,
// the same as one canvas given all of them: whether the picture behind
// catches up by drawing the few dots it lacks or by copying where many
// fell. Each present's dots stand on a grid, shifted three pixels a present
// so that over the presents they cross every pixel boundary, in the margins
// too, and no later dot covers what an earlier one should have left.
TEST_F(PlotWidgetTest, EachPresentShowsEveryDotSinceTheWipe) {
    constexpr int kSpacing = 40;
    const QSize inner = plot_.innerSize();
    const double ratio = plot_.devicePixelRatioF();
    for (const std::size_t repeats : {std::size_t{1}, PlotWidget::kRedrawnDots}) {
        surface_.setBackground(kBlack);
        DotCanvas reference(plot_.backingSize(), ratio, qRgb(0, 0, 0));
        for (int shift = 0; shift < kSpacing; ++shift) {
            const int offset = (3 * shift) % kSpacing - PlotWidget::kDotSize;
            const QRgb colour = qRgb(255, shift % 2 == 0 ? 255 : 0, 0);
            const std::vector<CanvasDot> dots = gridDots(offset, kSpacing, inner, colour, repeats);
            plot_.drawDots(dots);
            plot_.present();
            reference.draw(dots);
            const QImage shot = plot_.grab().toImage();
            const QPoint origin = plot_.contentsRect().topLeft() * shot.devicePixelRatio();
            ASSERT_EQ(pixelsApart(shot, origin, reference.view()), 0)
                << dots.size() << " dots a present, shift " << shift;
        }
    }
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
