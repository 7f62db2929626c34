// The window computes every generation one ahead on its engine worker: what
// it shows is what the same run computed in place shows, and the engine
// never holds the window: Stop is answered at once, Exit and the close box
// stop the engine before they end the program.

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "cli/command_options.h"
#include "control/run_controller.h"
#include "engine/benchmarks.h"
#include "engine/job_thread.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "output/swarm_plot.h"
#include "tests/support/controller_rig.h"
#include "tests/support/recording_panel.h"
#include "tests/support/window_test.h"
#include "ui/plot_widget.h"
#include "ui/window_panel.h"

namespace corvane::testing {
namespace {

QImage innerPicture(PlotWidget& plot) {
    const QImage whole = plot.grab().toImage();
    const qreal ratio = whole.devicePixelRatio();
    const QRect inner(plot.contentsRect().topLeft() * ratio, plot.contentsRect().size() * ratio);
    return whole.copy(inner).convertToFormat(QImage::Format_RGB32);
}

class AheadWindow : public WindowTest {
protected:
    static constexpr std::uint64_t kSeed = 20260301;

    void openWithSeed() {
        RunRequest request;
        request.seed = kSeed;
        window_ = std::make_unique<FrmSwarm>([this] { ++quitCalls_; }, request);
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    // A run whose every generation takes a while on all threads.
    void startLongRun() {
        focusAndType(Item::OutFileText, resultsPath());
        focusAndType(Item::PopSizeText, QStringLiteral("3000"));
        focusAndType(Item::DimensionText, QStringLiteral("3000"));
        focusAndType(Item::MaxIterText, QStringLiteral("30000"));
        chooseFunction(2);
        click(Item::cmdStart);
        click(Item::cmdSwarm);
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !labelText(Item::Label_gen).isEmpty(); }, 60000));
    }
};

// The window's picture and labels after a run are those of the same run,
// from the same seed, computed in place by a controller without a worker
// into a plot of the same size.
TEST_F(AheadWindow, ThePictureAndLabelsAreThoseOfTheRunInPlace) {
    openWithSeed();
    focusAndType(Item::OutFileText, resultsPath());
    focusAndType(Item::PopSizeText, QStringLiteral("2000"));
    focusAndType(Item::MaxVText, QStringLiteral("0.1"));
    focusAndType(Item::GloLocText, QStringLiteral("2"));
    focusAndType(Item::MinErrorText, QStringLiteral("0"));
    focusAndType(Item::MaxIterText, QStringLiteral("30"));
    chooseFunction(2);
    ASSERT_TRUE(runToTheEnd());
    const QImage shown = innerPicture(*get<PlotWidget>(Item::picSwarm1));

    PlotWidget plot;
    plot.resize(widget(Item::picSwarm1)->size());
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    PlotWidgetSurface surface(plot);
    SwarmPlot swarmPlot(surface);
    fakes::RecordingPanel panel(scratchPath(QStringLiteral("in place.txt")).toStdString());
    for (const EntryField& entry : kEntryFields) {
        panel.fields[entry.id] = field(itemOf(entry.id))->text().toStdString();
    }
    SwarmParams params;
    Swarm swarm;
    RunFlags flags;
    Xoshiro128Plus random;
    FixedFormats formats;
    const QString best = labelText(Item::Label_bfit);
    formats.separator = best.contains(QLatin1Char(',')) ? ',' : '.';
    JobsInPlace jobs;
    RunController inPlace(panel, RunRecords{params, swarm, flags}, random, swarmPlot, formats,
                          jobs);
    inPlace.fixSeed(kSeed);
    inPlace.onLoad();
    params.funType = static_cast<std::int16_t>(FunctionCode::rastrigin);
    inPlace.onSetPara();
    inPlace.onRun();
    while (panel.timerEnabled) {
        inPlace.onTick();
    }

    EXPECT_EQ(panel.label(Display::Label_gen), "30");
    EXPECT_EQ(QString::fromStdString(panel.label(Display::Label_gen)), labelText(Item::Label_gen));
    EXPECT_EQ(QString::fromStdString(panel.label(Display::Label_binx)),
              labelText(Item::Label_binx));
    EXPECT_EQ(QString::fromStdString(panel.label(Display::Label_bfit)), best);
    const QImage drawn = innerPicture(plot);
    ASSERT_EQ(drawn.size(), shown.size());
    EXPECT_TRUE(drawn == shown) << "the pictures differ";
}

// Stop during a long generation turns the window idle before the click
// returns, whatever the engine is doing; the generation given up shows
// nothing and writes no report, and the next run runs.
TEST_F(AheadWindow, StopIsIdleAtOnceAndTheGenerationGivenUpWritesNothing) {
    startLongRun();
    click(Item::cmdStop);
    expectEnabled({Item::cmdStart, Item::cmdExit, Item::PopSizeText},
                  {Item::cmdSwarm, Item::cmdPause});
    EXPECT_FALSE(window().timer().isActive());
    const QString stoppedAt = labelText(Item::Label_gen);
    window().finishEngineWork();
    EXPECT_EQ(labelText(Item::Label_gen), stoppedAt);
    EXPECT_FALSE(QFile::exists(resultsPath()));

    focusAndType(Item::PopSizeText, QStringLiteral("40"));
    focusAndType(Item::DimensionText, QStringLiteral("2"));
    focusAndType(Item::MaxIterText, QStringLiteral("5"));
    ASSERT_TRUE(runToTheEnd());
    EXPECT_EQ(labelText(Item::Label_gen), QStringLiteral("5"));
    EXPECT_EQ(results().count("Iter: "), 1);
}

// The close box in the middle of a long run, and Exit right after a Stop,
// stop the engine before the program is asked to end: its thread is gone,
// and the window then goes without anything left writing into it. A window
// destroyed mid-run stops its engine before anything the engine uses goes
// (the sanitizer builds see any write after that).
TEST_F(AheadWindow, TheCloseBoxAndExitStopTheEngineFirst) {
    startLongRun();
    EXPECT_TRUE(window().engine().running());
    EXPECT_TRUE(window().close());
    EXPECT_FALSE(window().engine().running());
    EXPECT_EQ(quitCalls_, 1);
    window_.reset();

    openWithSeed();
    startLongRun();
    click(Item::cmdStop);
    click(Item::cmdExit);
    EXPECT_FALSE(window().engine().running());
    EXPECT_EQ(quitCalls_, 2);
    EXPECT_FALSE(QFile::exists(resultsPath()));

    openWithSeed();
    startLongRun();
    window_.reset();
    EXPECT_FALSE(QFile::exists(resultsPath()));
}

// Destroyed in the middle of a large run, the window stops its engine
// before its widgets go: when the plot is destroyed no job of the engine is
// left running, so none can draw into it or use what the window holds. The
// job in hand ends only once it is asked to give up, as a generation's
// slices do, so no timing can hide a window that leaves its engine running.
TEST_F(AheadWindow, TheEngineHasStoppedBeforeThePlotGoes) {
    startLongRun();
    JobThread& engine = window().engine();
    // Once the generation in hand is done.
    engine.start([](const std::atomic<bool>& giveUp) {
        while (!giveUp.load(std::memory_order_relaxed)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ASSERT_FALSE(engine.done());
    QObject watcher;
    bool runningAtPlotEnd = false;
    QObject::connect(widget(Item::picSwarm1), &QObject::destroyed, &watcher,
                     [&] { runningAtPlotEnd = !engine.done(); });
    window_.reset();
    EXPECT_FALSE(runningAtPlotEnd) << "the engine's job outlived the plot";
    EXPECT_FALSE(QFile::exists(resultsPath()));
}

// While Run waits for a scatter, the busy cursor shows once the wait has
// lasted a while, and goes as soon as it ends.
TEST(WindowPanelWait, TheBusyCursorComesAfterAWhileAndGoesWithTheWait) {
    QWidget window;
    ItemWidgets widgets{};
    TickTimer timer;
    WindowPanel panel(window, widgets, timer, {});
    const auto busy = [] {
        return QApplication::overrideCursor() != nullptr &&
               QApplication::overrideCursor()->shape() == Qt::BusyCursor;
    };
    ASSERT_FALSE(busy());

    panel.setWaitingForScatter(true);
    EXPECT_FALSE(busy()) << "not at once";
    EXPECT_TRUE(QTest::qWaitFor(busy, 20 * WindowPanel::kBusyAfterMs));
    panel.setWaitingForScatter(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A wait that ends in time never shows it.
    panel.setWaitingForScatter(true);
    panel.setWaitingForScatter(false);
    QTest::qWait(2 * WindowPanel::kBusyAfterMs);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace corvane::testing
