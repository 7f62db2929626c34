/*
 * Drives the landscape window by the keys, wheel and menu entries a user has, then checks the
 * scene it holds and the picture it draws from it. A typical test makes dots with runRastrigin,
 * shows the window with openLandscape, picks a view with a key and calls finishDrawing before it
 * reads the heat or the picture: a view changes at once, its landscape is drawn later. Positions
 * are compared in plane coordinates or in pixels, with planeAt and pixelOf converting between the
 * two through the current view. The closing tests measure the text in the finished picture, the
 * last of them once for each palette.
 */
#include "ui/landscape_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "output/view_frame.h"
#include "tests/support/palette_schemes.h"
#include "tests/support/window_test.h"
#include "ui/palette_colours.h"
#include "ui/plot_pictures.h"
#include "ui/plot_widget.h"

namespace corvane {
namespace {

using testing::kSchemes;
using testing::measuredContrast;
using testing::Scheme;

// The landscape belongs to the main window of the base fixture, so a run started there feeds it
// whether it is open or not. Tests may therefore call runRastrigin and openLandscape in either
// order; most run first, and the one that counts landscapes opens first.
class LandscapeWindowTest : public testing::WindowTest {
protected:
    LandscapeWindow& landscape() { return window().landscapeWindow(); }

    // A Rastrigin run of `generations` to its end, from a ring of
    // neighbourhoods so that every kind of dot is there.
    void runRastrigin(int generations, const QString& population = QStringLiteral("40")) {
        // The settings go in before the run starts. MaxPText and MaxVText matter to later checks:
        // with 5.12 and 1, the plot's view reaches 0.512 from the middle along its short side and
        // the whole range 6.12.
        chooseFunction(2);
        focusAndType(Item::PopSizeText, population);
        focusAndType(Item::GloLocText, QStringLiteral("2"));
        focusAndType(Item::MaxPText, QStringLiteral("5.12"));
        focusAndType(Item::MaxVText, QStringLiteral("1"));
        // A minimum error of 0 keeps the run from stopping early, so tests can count on the
        // generation they asked for.
        focusAndType(Item::MinErrorText, QStringLiteral("0"));
        focusAndType(Item::MaxIterText, QString::number(generations));
        field(Item::OutFileText)->setText(resultsPath());
        const testing::ModalCloser closer;
        // A failed ASSERT in a helper leaves the helper alone, not the test that called it; the
        // test goes on and fails again on what it finds.
        ASSERT_TRUE(runToTheEnd());
    }

    // Ctrl+L goes to the main window, which owns the shortcut. The resize comes after the window
    // is exposed, the short wait lets its events through, and finishDrawing then completes the
    // landscape for the new size, so callers start from a settled picture.
    void openLandscape(QSize size = {960, 640}) {
        QTest::keyClick(&window(), Qt::Key_L, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&landscape()));
        landscape().resize(size);
        QTest::qWait(10);
        landscape().finishDrawing();
    }

    // Sends to the landscape window itself, unlike openLandscape, whose key goes to the main
    // window. The key is an int so that the table in EveryEntryHasItsKey can pass its own.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&landscape(), static_cast<Qt::Key>(key), modifiers);
    }

    // The plane point under a pixel of the window.
    QPointF planeAt(QPointF pixel) {
        // The view is read afresh at each call, so the same pixel asked about before and after a
        // zoom tells whether the point under it moved. Window pixels include the margins, hence
        // the plot's left and top come off first.
        const QRectF plot = landscape().plotRect();
        const PlaneView& view = landscape().scene().view;
        return {planeX(view, plot.width(), pixel.x() - plot.left()),
                planeY(view, plot.height(), pixel.y() - plot.top())};
    }

    // The inverse of planeAt. A point outside the view gives a pixel outside the plot's rectangle,
    // which is how WholeRangeHoldsEveryParticleOfGenerationOne finds particles that are out of
    // sight.
    QPointF pixelOf(PlanePoint p) {
        const QRectF plot = landscape().plotRect();
        const PlaneView& view = landscape().scene().view;
        return {plot.left() + pixelX(view, plot.width(), p.x),
                plot.top() + pixelY(view, plot.height(), p.y)};
    }

    // Copies the points into one list, so it stays as it was when the scene is redrawn. The global
    // best is optional and adds nothing when there is none.
    std::vector<PlanePoint> everyDot() {
        const LandscapeDots& dots = landscape().scene().dots;
        std::vector<PlanePoint> all = dots.particles;
        all.insert(all.end(), dots.neighbourhoodBests.begin(), dots.neighbourhoodBests.end());
        if (dots.globalBest) {
            all.push_back(*dots.globalBest);
        }
        return all;
    }
};

// Starts with no run, so the description can be checked in its empty state. The window must be
// hidden before the key, or the visible check after it would prove nothing.
TEST_F(LandscapeWindowTest, OpensFromThePlotsMenuAndCtrlL) {
    const QList<QAction*> entries = window().plotMenu().menu().actions();
    const auto entry = std::ranges::find(entries, QStringLiteral("Show Landscape"), &QAction::text);
    ASSERT_NE(entry, entries.end());
    EXPECT_EQ((*entry)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_FALSE(landscape().isVisible());
    QTest::keyClick(&window(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(landscape().isVisible());
    EXPECT_EQ(landscape().windowTitle(), QStringLiteral("Corvane Landscape"));
    EXPECT_EQ(landscape().accessibleDescription(), QStringLiteral("No run yet."));
}

TEST_F(LandscapeWindowTest, DotsStandWhereThePlotsDo) {
    // Long enough for the swarm to gather in the plot's view.
    runRastrigin(40, QStringLiteral("200"));
    openLandscape();
    // The plot's view makes both pictures cover the same middle of the plane; in another view,
    // particles seen on one could be missing from the other.
    key(Qt::Key_P);
    landscape().finishDrawing();
    const float maxP = window().params().maxP;
    const QImage plot = plotPicture(*get<PlotWidget>(Item::picSwarm1));
    const QImage shown = landscape().picture().convertToFormat(QImage::Format_RGB32);
    const QColor background = get<PlotWidget>(Item::picSwarm1)->background();
    // The plot's own mapping, from a plane point to its pixels and back.
    const auto plotPixel = [&](PlanePoint p) {
        // With maxP at 5.12, a coordinate of 0 falls on half the width, 0.512 on the full width
        // and -0.512 on 0, so the plot shows a tenth of the range each way.
        return QPointF((p.x * 10.0 / maxP + 1.0) * plot.width() / 2.0,
                       (p.y * 10.0 / maxP + 1.0) * plot.height() / 2.0);
    };
    const std::vector<PlanePoint> dots = everyDot();
    // The landscape with no dots on it, to tell where a marker is.
    LandscapeScene bareScene = landscape().scene();
    // Apart from the dots, the bare picture gets the same scene, size, pixel ratio and palette, so
    // a pixel that differs from the shown one is a marker's.
    bareScene.dots = {};
    const QImage bare = landscapeImage(bareScene, landscape().size(),
                                       landscape().devicePixelRatioF(), landscape().palette())
                            .convertToFormat(QImage::Format_RGB32);
    // Looks at the 3 by 3 pixels round the place, which forgives a rounding of one pixel. It reads
    // the image without a bounds check, so callers must keep clear of the border.
    const auto plotLit = [&](QPointF at) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (plot.pixelColor(at.toPoint() + QPoint(dx, dy)) != background) {
                    return true;
                }
            }
        }
        return false;
    };
    int inView = 0;
    int onPlot = 0;
    for (const PlanePoint p : dots) {
        const QPointF at = plotPixel(p);
        // The margin of 3 keeps plotLit inside the image: the furthest place rounds to width - 3,
        // and its neighbour is width - 2.
        if (!QRectF(3, 3, plot.width() - 6, plot.height() - 6).contains(at)) {
            continue;
        }
        ++inView;
        // Misses on the plot are counted, not failed one by one, because some dots there are
        // erased. On the landscape each dot in view must have its marker.
        onPlot += plotLit(at) ? 1 : 0;
        const QPoint marker = pixelOf(p).toPoint();
        EXPECT_NE(shown.pixel(marker), bare.pixel(marker))
            << "the landscape has no marker at " << p.x << ", " << p.y;
    }
    // The plot's erase dots cut the dots of particles that stand on each
    // other's last places; all but a few stay.
    EXPECT_GE(onPlot, inView * 9 / 10) << "of " << inView;
    // Guards against an empty pass: with no dots in view, the share above would read 0 of 0 and
    // hold.
    EXPECT_GT(inView, 20);
    // Back from every dot of the plot to one of the landscape's.
    int lit = 0;
    for (int y = 2; y < plot.height() - 2; ++y) {
        for (int x = 2; x < plot.width() - 2; ++x) {
            if (plot.pixelColor(x, y) == background) {
                continue;
            }
            ++lit;
            // The mapping of plotPixel turned round, from the pixel's centre. It serves the
            // failure message; the comparison itself is done in pixels.
            const QPointF plane((2.0 * (x + 0.5) / plot.width() - 1.0) * maxP / 10.0,
                                (2.0 * (y + 0.5) / plot.height() - 1.0) * maxP / 10.0);
            // Searches the whole list, not just the dots counted as in view, since a dot centred
            // near the edge can still light pixels inside. A lit pixel counts as explained within
            // 2.5 pixels of a dot along both axes, which allows for the dot's size.
            const bool near = std::ranges::any_of(dots, [&](PlanePoint p) {
                const QPointF at = plotPixel(p);
                return std::abs(at.x() - x - 0.5) <= 2.5 && std::abs(at.y() - y - 0.5) <= 2.5;
            });
            EXPECT_TRUE(near) << "the plot's dot at " << plane.x() << ", " << plane.y()
                              << " is not on the landscape";
        }
    }
    EXPECT_GT(lit, 0);
}

// The pointers stand off the centre on purpose: a zoom about the centre would keep the centre
// point too, and go unnoticed there.
TEST_F(LandscapeWindowTest, TheWheelKeepsThePointUnderThePointer) {
    runRastrigin(3);
    openLandscape();
    const QRectF plot = landscape().plotRect();
    for (const QPointF pointer : {plot.topLeft() + QPointF(plot.width() * 0.3, plot.height() * 0.7),
                                  plot.center() + QPointF(1.5, -3.0)}) {
        // The turns build on one another, as the view is not reset between them. One notch in, two
        // out and three in leave the view 1.25 squared, or 1.5625, times closer for each pointer.
        for (const int delta : {120, -240, 360}) {
            const QPointF before = planeAt(pointer);
            const PlaneView viewBefore = landscape().scene().view;
            QWheelEvent wheel(pointer, landscape().mapToGlobal(pointer), {}, {0, delta},
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&landscape(), &wheel);
            QCoreApplication::processEvents();
            const QPointF after = planeAt(pointer);
            // The tolerance is a share of the view's width, so it stays equally strict however far
            // the earlier turns have zoomed.
            const double span = viewBefore.right - viewBefore.left;
            EXPECT_NEAR(after.x(), before.x(), span * 1e-9) << delta;
            EXPECT_NEAR(after.y(), before.y(), span * 1e-9) << delta;
            // One notch of 120 zooms by 1.25, so -240 gives 0.64 and 360 gives 1.953125.
            const double zoom =
                span / (landscape().scene().view.right - landscape().scene().view.left);
            EXPECT_NEAR(zoom, std::pow(1.25, delta / 120.0), 1e-9) << delta;
        }
    }
}

TEST_F(LandscapeWindowTest, ALandscapeIsAskedForOnlyWhenWhatItShowsChanges) {
    // Two coordinates hold nothing: the generations of a run change only the
    // dots, and the landscape is drawn once, for the run's first.
    openLandscape();
    // Counted after opening, so the drawing that opening itself asks for is left out and the
    // difference belongs to the run.
    const int before = landscape().landscapesAsked();
    runRastrigin(40);
    EXPECT_EQ(landscape().landscapesAsked() - before, 1);
    // A stream of zooms is drawn at most four times a second.
    QElapsedTimer clock;
    clock.start();
    const int streamed = landscape().landscapesAsked();
    // Each pass waits at least 20 ms, so up to 60 zooms arrive in the 1200 ms, far more than may
    // be drawn.
    while (clock.elapsed() < 1200) {
        key(Qt::Key_Plus);
        QTest::qWait(20);
    }
    // Read once after the loop, since the last wait can run past 1200 ms and the limit must cover
    // the time really spent. At four a second, 1200 ms allows 1 + 1200 / 250, which is 5
    // landscapes.
    const qint64 elapsed = clock.elapsed();
    EXPECT_LE(landscape().landscapesAsked() - streamed,
              1 + elapsed / LandscapeWindow::kDrawIntervalMs);
    EXPECT_GE(landscape().landscapesAsked() - streamed, 2) << "and drawn while they go on";
}

// Following the swarm, the landscape is drawn with room round the view, so
// the views of the generations before the next one still lie on it; any
// other view gets the landscape of itself alone, as the batch draws it.
TEST_F(LandscapeWindowTest, AFollowedSwarmsLandscapeHasRoomRoundTheView) {
    runRastrigin(20);
    openLandscape();
    key(Qt::Key_F);
    // Until the drawing is finished, heatView may still be that of the landscape before, and the
    // margins below would be measured against the wrong one.
    landscape().finishDrawing();
    const PlaneView view = landscape().scene().view;
    const PlaneView drawn = landscape().scene().heatView;
    const double across = view.right - view.left;
    const double down = view.bottom - view.top;
    // A quarter of the view is added on each side, so a view 2 wide lies on a landscape 3 wide.
    EXPECT_NEAR(view.left - drawn.left, 0.25 * across, 1e-9 * across);
    EXPECT_NEAR(drawn.right - view.right, 0.25 * across, 1e-9 * across);
    EXPECT_NEAR(view.top - drawn.top, 0.25 * down, 1e-9 * down);
    EXPECT_NEAR(drawn.bottom - view.bottom, 0.25 * down, 1e-9 * down);
    // At the plot's own resolution.
    const QImage& heat = landscape().scene().heat;
    // Plane units per device pixel: the plot's width is in logical pixels, so the pixel ratio has
    // to come in. The wider landscape must have more pixels, not coarser ones; the 1% allows for
    // its width being a whole number.
    const double perPixel =
        across / (landscape().plotRect().width() * landscape().devicePixelRatioF());
    EXPECT_NEAR((drawn.right - drawn.left) / heat.width(), perPixel, 0.01 * perPixel);
    // Whole Range, a view of its own, ends the following.
    key(Qt::Key_0);
    landscape().finishDrawing();
    const QList<QAction*> entries = landscape().menu().actions();
    const auto follow =
        std::ranges::find(entries, QStringLiteral("Follow the Swarm"), &QAction::text);
    ASSERT_NE(follow, entries.end());
    EXPECT_FALSE((*follow)->isChecked());
    EXPECT_EQ(landscape().scene().heatView, landscape().scene().view);
}

// A population of 400 makes it likely that some particle starts near the edge, and the low, wide
// window makes the height the side that decides whether they fit.
TEST_F(LandscapeWindowTest, WholeRangeHoldsEveryParticleOfGenerationOne) {
    runRastrigin(1, QStringLiteral("400"));
    openLandscape({1000, 420});
    ASSERT_EQ(landscape().scene().dots.generation, 1);
    // Asks for the plot and the view anew at each call, so the same check serves before and after
    // the keys.
    const auto holdsAll = [this] {
        const QRectF plot = landscape().plotRect();
        return std::ranges::all_of(landscape().scene().dots.particles,
                                   [&](PlanePoint p) { return plot.contains(pixelOf(p)); });
    };
    EXPECT_TRUE(holdsAll()) << "the view at opening";
    key(Qt::Key_P);
    EXPECT_FALSE(holdsAll()) << "the plot's view holds only the middle";
    key(Qt::Key_0);
    EXPECT_TRUE(holdsAll());
    const float maxP = window().params().maxP;
    // Without a particle beyond 0.9 of maxP, here 4.608, up or down, the checks above could pass
    // on a view that is too small. It looks at y because the height is the short side.
    const bool reachesTheEdge =
        std::ranges::any_of(landscape().scene().dots.particles,
                            [maxP](PlanePoint p) { return std::abs(p.y) > 0.9F * maxP; });
    EXPECT_TRUE(reachesTheEdge) << "a scatter that tests the range";
}

TEST_F(LandscapeWindowTest, EveryEntryHasItsKey) {
    runRastrigin(3);
    openLandscape();
    struct Case {
        const char* entry;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool(const PlaneView& before, const PlaneView& after)> changed;
    };
    const auto width = [](const PlaneView& v) { return v.right - v.left; };
    const auto centreX = [](const PlaneView& v) { return (v.left + v.right) / 2.0; };
    const auto centreY = [](const PlaneView& v) { return (v.top + v.bottom) / 2.0; };
    const float maxP = window().params().maxP;
    const float maxV = window().params().maxV;
    const QRectF plot = landscape().plotRect();
    const double shortSide = std::min(plot.width(), plot.height());
    // Half the plane distance along the plot's shorter side, which is the one the named views are
    // fitted to. In a plot of 900 by 600, a view 3 wide gives 3 * 600 / 900 / 2, which is 1.
    const auto halfShort = [&](const PlaneView& v) {
        return width(v) * shortSide / plot.width() / 2.0;
    };
    // The order counts, as each case starts from the view the last one left. Cases without an
    // entry are keys that have none in the menu to look up. Down raises the centre's y because y
    // grows downwards, as on the plot.
    const std::vector<Case> cases{
        {"Zoom In", Qt::Key_Plus, {}, [&](auto& b, auto& a) { return width(a) < width(b); }},
        {"Zoom Out", Qt::Key_Minus, {}, [&](auto& b, auto& a) { return width(a) > width(b); }},
        {"Plot's View",
         Qt::Key_P,
         {},
         [&](auto&, auto& a) { return std::abs(halfShort(a) - maxP / 10.0) < 1e-4; }},
        {"Whole Range",
         Qt::Key_0,
         {},
         [&](auto&, auto& a) { return std::abs(halfShort(a) - maxP - maxV) < 1e-4; }},
        {nullptr, Qt::Key_Right, {}, [&](auto& b, auto& a) { return centreX(a) > centreX(b); }},
        {nullptr, Qt::Key_Left, {}, [&](auto& b, auto& a) { return centreX(a) < centreX(b); }},
        {nullptr, Qt::Key_Down, {}, [&](auto& b, auto& a) { return centreY(a) > centreY(b); }},
        {nullptr, Qt::Key_Up, {}, [&](auto& b, auto& a) { return centreY(a) < centreY(b); }},
    };
    const QList<QAction*> entries = landscape().menu().actions();
    for (const Case& c : cases) {
        if (c.entry != nullptr) {
            const auto entry =
                std::ranges::find(entries, QString::fromUtf8(c.entry), &QAction::text);
            ASSERT_NE(entry, entries.end()) << c.entry;
            EXPECT_TRUE((*entry)->shortcut().matches(QKeySequence(c.key | c.modifiers)) ==
                        QKeySequence::ExactMatch)
                << c.entry;
        }
        const PlaneView before = landscape().scene().view;
        key(c.key, c.modifiers);
        EXPECT_TRUE(c.changed(before, landscape().scene().view)) << c.key;
    }
    // Follow the Swarm fits the particles, and a zoom leaves it.
    key(Qt::Key_F);
    const auto& particles = landscape().scene().dots.particles;
    const PlaneView fitted = landscape().scene().view;
    // The projection compares by one coordinate but returns whole points, hence left.x and top.y
    // below.
    const auto [left, right] = std::ranges::minmax(particles, {}, &PlanePoint::x);
    const auto [top, bottom] = std::ranges::minmax(particles, {}, &PlanePoint::y);
    EXPECT_GE(left.x, fitted.left);
    EXPECT_LE(right.x, fitted.right);
    EXPECT_GE(top.y, fitted.top);
    EXPECT_LE(bottom.y, fitted.bottom);
    // Tight along one axis, a small margin round the swarm.
    const double spare = std::min(width(fitted) - (right.x - left.x),
                                  fitted.bottom - fitted.top - (bottom.y - top.y));
    EXPECT_LT(spare, 0.2 * std::max(right.x - left.x, bottom.y - top.y));
    key(Qt::Key_Plus);
    const auto follow =
        std::ranges::find(entries, QStringLiteral("Follow the Swarm"), &QAction::text);
    EXPECT_FALSE((*follow)->isChecked());
    // The personal bests come and go.
    EXPECT_TRUE(landscape().scene().personalBests);
    key(Qt::Key_B);
    EXPECT_FALSE(landscape().scene().personalBests);
    key(Qt::Key_F11);
    // Going to full screen and back is up to the window system and may take a while, so the state
    // is waited for.
    EXPECT_TRUE(QTest::qWaitFor([this] { return landscape().isFullScreen(); }));
    key(Qt::Key_F11);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !landscape().isFullScreen(); }));
    key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(landscape().isVisible());
}

TEST_F(LandscapeWindowTest, DescriptionTitleAndSavedPicture) {
    runRastrigin(4);
    openLandscape();
    key(Qt::Key_P);
    // The description is brought up to date at intervals, so the test waits one out, and a little
    // more, before reading it.
    QTest::qWait(LandscapeWindow::kAnnounceIntervalMs + 50);
    const QString description = landscape().accessibleDescription();
    EXPECT_TRUE(description.startsWith(
        QStringLiteral("Generalized Rastrigrin, generation 4, best fitness ")))
        << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("and x2 from -0.512 to 0.512.")))
        << description.toStdString();
    EXPECT_TRUE(landscape().scene().title.contains(QStringLiteral("40 \u00d7 2")))
        << landscape().scene().title.toStdString();
    EXPECT_TRUE(landscape().scene().title.contains(QStringLiteral("generation 4")));

    QString proposed;
    const QString target = scratchPath(QStringLiteral("landscape.png"));
    // Takes the place of the question for a file name: it keeps the name proposed and answers with
    // a scratch path. It holds references to locals, so the save has to come while they live.
    landscape().setAskSaveName([&](QWidget&, const QString&, const QString& name, const QString&) {
        proposed = name;
        return QString(target);
    });
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(QFileInfo(proposed).fileName(),
              QStringLiteral("corvane-rastrigin-landscape-generation-4.png"));
    const QImage saved(target);
    // The file holds device pixels, so on a screen with a ratio of 2 a window 960 wide saves 1920
    // across.
    EXPECT_EQ(saved.size(), landscape().size() * landscape().devicePixelRatioF());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              landscape().picture().convertToFormat(QImage::Format_RGB32))
        << "saved as drawn";
    // The window paints the same picture.
    landscape().finishDrawing();
    EXPECT_EQ(landscape().grab().toImage().convertToFormat(QImage::Format_RGB32),
              saved.convertToFormat(QImage::Format_RGB32))
        << "shown as saved";
}

// Finds the height of the labels by scanning rows of the picture for ink, so it measures what was
// drawn and not a font size that was asked for.
TEST_F(LandscapeWindowTest, TickLabelsReadFromTheBackOfTheHall) {
    runRastrigin(2);
    openLandscape({1920, 1080});
    const QImage shot = landscape().picture().convertToFormat(QImage::Format_RGB32);
    const QRectF plot = landscape().plotRect();
    const QColor paper = landscape().palette().color(QPalette::Window);
    // The rows of the band under the plot that hold the x1 tick labels.
    int first = -1;
    int last = -1;
    const int top = static_cast<int>(plot.bottom()) + 4;
    // Below the tick marks, which hang from the frame, the first run of
    // inked rows is the labels'; the axis's name comes after a gap.
    bool pastTicks = false;
    for (int y = top; y < top + 120; ++y) {
        bool inked = false;
        for (int x = static_cast<int>(plot.left()) + 30; x < static_cast<int>(plot.right()) - 30;
             ++x) {
            // A pixel is ink when it stands out from the paper by more than 3 to 1, which passes
            // over the faint edges of smoothed letters. One such pixel is enough for the row.
            if (contrastRatio(shot.pixelColor(x, y), paper) > 3.0) {
                inked = true;
                break;
            }
        }
        // Rows are skipped up to and including the first blank one. From there the first inked row
        // opens the labels and the next blank row ends them.
        if (!pastTicks) {
            pastTicks = !inked;
            continue;
        }
        if (inked) {
            first = first < 0 ? y : first;
            last = y;
        } else if (first >= 0) {
            break;
        }
    }
    // Still -1 when no label was found, which would otherwise count as a height of one row.
    ASSERT_GE(first, 0);
    EXPECT_GE(last - first + 1, 20) << "tick labels from row " << first << " to " << last;
}

// The first base brings the window and its helpers, the second the palette under test through
// GetParam.
class LandscapeContrast : public LandscapeWindowTest,
                          public ::testing::WithParamInterface<Scheme> {};

TEST_P(LandscapeContrast, TheWindowsTextReadsAtAA) {
    // Held in a local so that the palette stays in force for the whole test, through the run, the
    // drawing and the measuring.
    const testing::SchemeInForce scheme(GetParam());
    runRastrigin(5);
    openLandscape({1280, 800});
    const QImage shot = landscape().picture().convertToFormat(QImage::Format_RGB32);
    // Leaves the picture beside the test program, one for each palette, so a failed contrast can
    // be looked at.
    shot.save(QStringLiteral("%1/landscape-%2.png")
                  .arg(QCoreApplication::applicationDirPath(), QLatin1String(GetParam().name)));
    const QRect plot = landscape().plotRect().toAlignedRect();
    const LandscapeLayout layout = landscapeLayout(QSizeF(landscape().size()));
    const QRect bar = layout.colourBar.toAlignedRect();
    struct Band {
        const char* name;
        QRect box;
    };
    // The bands start or stop 4 pixels from the plot and the colour bar, so that a frame or the
    // colours themselves are not measured as text.
    const Band bands[] = {
        {"title", QRect(0, 0, shot.width(), plot.top() - 4)},
        {"x2 ticks", QRect(0, plot.top(), plot.left() - 4, plot.height())},
        {"x1 ticks",
         QRect(plot.left(), plot.bottom() + 4, plot.width(), shot.height() - plot.bottom() - 5)},
        {"colour bar",
         QRect(bar.right() + 4, bar.top(), shot.width() - bar.right() - 5, bar.height())},
    };
    for (const Band& band : bands) {
        EXPECT_GE(measuredContrast(shot, band.box), kReadableContrast)
            << band.name << " in the " << GetParam().name << " palette";
    }
}

// The scheme's name becomes part of the test's name, so it may hold just letters, digits and
// underscores, and no two schemes may share one.
INSTANTIATE_TEST_SUITE_P(Palettes, LandscapeContrast, ::testing::ValuesIn(kSchemes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
