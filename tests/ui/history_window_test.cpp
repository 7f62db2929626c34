#include "ui/history_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <sys/stat.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/dot_plotter.h"
#include "engine/generation.h"
#include "engine/swarm_state.h"
#include "tests/support/fixed_seed_random.h"
#include "tests/support/null_plotter.h"
#include "tests/support/palette_schemes.h"
#include "tests/support/window_test.h"
#include "tests/support/without_dac_override.h"
#include "ui/history_chart.h"
#include "ui/palette_colours.h"

namespace corvane {
namespace {

// A run's curves, made up: the best falls a decade every `decade`
// generations, the mean wanders above it.
HistoryEntry madeUp(int generation, int decade = 150) {
    // With a decade of 150 the best is 5 at generation 150 and 0.5 at generation 300. It never
    // reaches zero, so a made-up run can keep its logarithmic scale.
    const double best = 50.0 * std::pow(10.0, -generation / static_cast<double>(decade));
    // The sine keeps the mean between two and four times the best, so the two curves do not cross.
    const double mean = best * (3.0 + std::sin(generation * 0.37));
    // Particle numbers go round from 1 to 40: generation 39 gives 40, generation 40 gives 1.
    return {generation, best, generation % 40 + 1, mean};
}

void recordMadeUp(RunHistory& history, int generation, int decade = 150) {
    const HistoryEntry entry = madeUp(generation, decade);
    // Two particles whose mean is the made-up mean.
    const double scores[] = {entry.meanFitness * 0.5, entry.meanFitness * 1.5};
    // The mean is not handed over; it has to come out of the two scores.
    history.record(generation, entry.bestValue, entry.bestParticle, scores);
}

// A file that cannot be opened gives the same empty result as an empty one, so a missing file
// shows up as a failed comparison.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HistoryWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        // A fixed size, so that the plot's pixels do not depend on a default.
        window_.resize(720, 480);
        // Replaces the question for a file name: each request is noted in asked_, and answer_ is
        // returned at once. An empty answer stands for a cancelled dialog.
        window_.setAskSaveName([this](QWidget& /*parent*/, const QString& caption,
                                      const QString& proposed, const QString& /*filter*/) {
            asked_.push_back({caption, proposed});
            return answer_;
        });
    }

    void show() {
        window_.show();
        // The pictures are taken from the screen, so the window has to be exposed before anything
        // is compared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // Generations one at a time, each followed and painted as the window's
    // tick would leave it.
    void runGenerations(int from, int to, int decade = 150) {
        // Both ends are included. Events are handled in every round because Qt would otherwise
        // merge the pending updates into one paint, and the strips painted generation by
        // generation would go untested.
        for (int generation = from; generation <= to; ++generation) {
            recordMadeUp(history_, generation, decade);
            window_.follow();
            QCoreApplication::processEvents();
        }
    }

    // What is on the screen of the chart, from the window's backing store.
    QImage onScreen() {
        // Reads what earlier paints have left, without asking for a new one; a strip that was
        // missed stays visible here. The chart's corner is mapped to the window because the grab
        // counts from there.
        HistoryChart& chart = window_.chart();
        const QPoint at = chart.mapTo(&window_, QPoint(0, 0));
        return window_.screen()
            ->grabWindow(window_.winId(), at.x(), at.y(), chart.width(), chart.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage paintedAfresh() {
        // grab() renders the whole widget into a new pixmap. Both helpers convert to the same
        // format, since images of different formats do not compare equal.
        return window_.chart().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QPushButton* button(const char* name) {
        // Null when the window has no button of that name.
        return window_.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    struct Asked {
        QString caption;
        QString proposed;
    };

    QTemporaryDir scratch_;
    RunHistory history_;
    // Declared after history_, which it refers to: members are destroyed in reverse order, so the
    // window goes before the history does.
    HistoryWindow window_{history_, '.'};
    QString answer_;
    std::vector<Asked> asked_;
};

TEST_F(HistoryWindowTest, IsASecondWindowWithItsTitleAndTwoSaveButtons) {
    show();
    EXPECT_TRUE(window_.isWindow());
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("Corvane History"));
    for (const char* name : {"cmdSaveCsv", "cmdSavePicture"}) {
        QPushButton* save = button(name);
        ASSERT_NE(save, nullptr) << name;
        EXPECT_TRUE(save->isEnabled()) << name;
        // Masked, because a policy may hold more than the Tab bit; StrongFocus passes too.
        EXPECT_EQ(save->focusPolicy() & Qt::TabFocus, Qt::TabFocus) << name;
    }
    EXPECT_EQ(button("cmdSaveCsv")->text(), QStringLiteral("Save as &CSV..."));
    EXPECT_EQ(button("cmdSavePicture")->text(), QStringLiteral("Save &Picture..."));
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(&window_.chart());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->role(), QAccessible::Chart);
    EXPECT_FALSE(chart->text(QAccessible::Name).isEmpty());
}

// Each generation repaints only a strip of the chart; what the screen then
// holds must be what painting the whole chart afresh gives, through axis
// changes (decades crossed, longer generation axes) and columns that hold
// many generations.
TEST_F(HistoryWindowTest, WhatEachGenerationRepaintsAddsUpToTheWholeChart) {
    show();
    // Stops on both sides of 10, then further apart, up to more generations than the chart has
    // columns.
    const int checkpoints[] = {1, 2, 9, 10, 11, 57, 400, 1001, 2500};
    int done = 0;
    for (const int generation : checkpoints) {
        // Goes on from the last stop: after 11 comes 12 to 57, with no generation recorded twice.
        runGenerations(done + 1, generation);
        done = generation;
        // Ends at the first difference, since later strips are painted over the same picture and
        // would only repeat it.
        ASSERT_EQ(onScreen(), paintedAfresh()) << "at generation " << generation;
    }
    EXPECT_TRUE(window_.chart().fitnessScale().logarithmic);
}

TEST_F(HistoryWindowTest, CurvesLieWhereTheScaleSays) {
    show();
    runGenerations(1, 300, 100);
    HistoryChart& chart = window_.chart();
    const AxisScale& scale = chart.fitnessScale();
    ASSERT_TRUE(scale.logarithmic);
    // The best from 50 down to 5e-2, the mean up to four times the best.
    EXPECT_DOUBLE_EQ(scale.low, 1e-2);
    // The mean peaks between 100 and 200, so the axis has to go up to the next power of ten.
    EXPECT_DOUBLE_EQ(scale.high, 1e3);

    const QImage shot = paintedAfresh();
    const QRect plot = chart.plotArea();
    // The best curve is the one in the highlight colour, so the search below can tell it from the
    // mean.
    const QColor best = chart.palette().color(QPalette::Highlight);
    for (const int generation : {20, 100, 150, 290}) {
        // The generation axis runs to 500 here.
        const int x =
            plot.left() + static_cast<int>(std::lround(generation * (plot.width() - 1) / 500.0));
        // Column and row are worked out from the formula and the scale, not from the picture.
        // Generation 100 has a best of 5, a fifth of the way across and, on a logarithmic axis
        // from 1e-2 to 1e3, about 0.54 of the way up.
        const double value = madeUp(generation, 100).bestValue;
        // Rows count downwards, so a fraction of 0 is the bottom row and 1 the top row.
        const int y = plot.bottom() -
                      static_cast<int>(std::lround(scale.fraction(value) * (plot.height() - 1)));
        // Stays -1 when the column holds no pixel of the curve, which then fails the comparison.
        int found = -1;
        for (int row = plot.top(); row <= plot.bottom(); ++row) {
            if (shot.pixelColor(x, row) == best) {
                found = row;
                break;
            }
        }
        EXPECT_NEAR(found, y, 2) << "generation " << generation << " at column " << x;
    }
}

TEST_F(HistoryWindowTest, AZeroOrBelowTurnsTheScaleLinear) {
    show();
    runGenerations(1, 50);
    EXPECT_TRUE(window_.chart().fitnessScale().logarithmic);
    const double scores[] = {0.0, 4.0};
    // Recorded directly, since madeUp cannot give a zero. Zero has no logarithm, so this one value
    // must change the scale for the whole run.
    history_.record(51, 0.0, 1, scores);
    window_.follow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window_.chart().fitnessScale().logarithmic);
    EXPECT_EQ(window_.chart().fitnessScale().low, 0.0);
    // A new scale moves every point, so repainting the newest strip alone would leave the old
    // curves on the screen.
    EXPECT_EQ(onScreen(), paintedAfresh());
}

TEST_F(HistoryWindowTest, ANewRunStartsTheChartAgainAndAHiddenWindowCatchesUpWhenShown) {
    show();
    runGenerations(1, 700);
    // The window is not told of this; it has to notice at the next follow() that the history has
    // started again.
    history_.clear();
    window_.hide();
    // Hidden, it only notes the run; shown, it draws it all.
    runGenerations(1, 30, 10);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    QCoreApplication::processEvents();
    EXPECT_EQ(onScreen(), paintedAfresh());
    // A span of 50 generations, and the values of this run only.
    EXPECT_DOUBLE_EQ(window_.chart().fitnessScale().low, 1e-2);
    // The first run's best fell to about 1e-3; had its values been kept, the low end would lie
    // below 1e-2.
    EXPECT_DOUBLE_EQ(window_.chart().fitnessScale().high, 1e3);
    // After catching up, the strips must carry on from the right place.
    runGenerations(31, 60, 10);
    EXPECT_EQ(onScreen(), paintedAfresh());
}

TEST_F(HistoryWindowTest, DescriptionGivesTheLatestGenerationAtMostOnceASecond) {
    EXPECT_EQ(window_.accessibleDescription(), QStringLiteral("No generation yet."));
    show();
    const double scores[] = {0.25, 0.75};
    history_.record(1, 0.125, 7, scores);
    window_.follow();
    EXPECT_EQ(window_.accessibleDescription(),
              QStringLiteral("Generation 1: best fitness 0.125, mean fitness 0.5."));
    // Recorded within the same second, so the description must still give generation 1.
    history_.record(2, 1e-20, 3, scores);
    window_.follow();
    EXPECT_EQ(window_.accessibleDescription(),
              QStringLiteral("Generation 1: best fitness 0.125, mean fitness 0.5."));
    // No further follow() is called: the held-back text has to appear by itself, within three
    // intervals at most.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            return window_.accessibleDescription() ==
                   QStringLiteral("Generation 2: best fitness 1E-20, mean fitness 0.5.");
        },
        3 * HistoryWindow::kAnnounceIntervalMs));
}

TEST_F(HistoryWindowTest, SaveAsCsvWritesTheHistoryToTheFileChosen) {
    show();
    runGenerations(1, 120);
    answer_ = scratch_.filePath(QStringLiteral("history.csv"));
    const testing::ModalCloser closer;
    QTest::mouseClick(button("cmdSaveCsv"), Qt::LeftButton);
    ASSERT_EQ(asked_.size(), 1U);
    // The proposal is an absolute path in the current folder, not a bare file name.
    EXPECT_EQ(asked_[0].proposed,
              QDir::current().absoluteFilePath(QStringLiteral("corvane-history.csv")));
    EXPECT_TRUE(closer.seen().empty());
    const std::string expected = historyCsv(history_);
    // Compared byte for byte, so line ends and number format count too.
    EXPECT_EQ(bytesOf(answer_).toStdString(), expected);

    // Cancelled: nothing written, nothing shown.
    answer_.clear();
    QTest::mouseClick(button("cmdSaveCsv"), Qt::LeftButton);
    EXPECT_TRUE(closer.seen().empty());
}

TEST_F(HistoryWindowTest, SavePictureWritesThePngOfTheChart) {
    show();
    runGenerations(1, 200);
    answer_ = scratch_.filePath(QStringLiteral("history.png"));
    QTest::mouseClick(button("cmdSavePicture"), Qt::LeftButton);
    ASSERT_EQ(asked_.size(), 1U);
    EXPECT_TRUE(asked_[0].proposed.endsWith(QStringLiteral("/corvane-history.png")));
    // Read back as PNG by name, so that a file in another format fails whatever its ending.
    const QImage saved = QImage(answer_, "PNG").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(saved, paintedAfresh());
    EXPECT_EQ(saved, onScreen());
}

TEST_F(HistoryWindowTest, AFileThatCannotBeWrittenGivesAWarningNamingItAndWhy) {
    show();
    runGenerations(1, 20);
    const QString locked = scratch_.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    // Read and enter, but no write: no file can be created in the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    // Permission bits do not bind a process that holds CAP_DAC_OVERRIDE, as root usually does. The
    // object has to live until both saves have been tried; where the bits still do not bind, the
    // test is skipped.
    const WithoutDacOverride asAnyone;
    if (!WithoutDacOverride::modeBinds(asAnyone)) {
        GTEST_SKIP() << "root without a way to drop CAP_DAC_OVERRIDE";
    }
    const testing::ModalCloser closer;
    for (const char* name : {"cmdSaveCsv", "cmdSavePicture"}) {
        answer_ = locked + QStringLiteral("/") + QLatin1String(name);
        QTest::mouseClick(button(name), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.seen().empty(); }, 5000)) << name;
        // One closer serves both buttons, so the newest box is the last one.
        const testing::ModalSeen& box = closer.seen().back();
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.title, QStringLiteral("Corvane"));
        const QString what = std::string_view(name) == "cmdSaveCsv" ? QStringLiteral("history")
                                                                    : QStringLiteral("picture");
        EXPECT_EQ(box.text,
                  QStringLiteral("The %1 could not be written to \"%2\": Permission denied.")
                      .arg(what, answer_));
    }
    EXPECT_EQ(closer.seen().size(), 2U);
    // Hidden entries are listed as well, so a temporary file left by a failed save would be found.
    EXPECT_TRUE(QDir(locked).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Every text of the history window, measured in a grab, under each scheme.
// The grab, of a real run, is also the window's screenshot
// (docs/screenshot-history.png is the default scheme's).
class HistoryContrast : public HistoryWindowTest,
                        public ::testing::WithParamInterface<testing::Scheme> {
protected:
    // 400 generations of Generalized Rastrigrin, 40 particles in 10
    // dimensions on rings of 2, from a fixed seed; followed as they come.
    void runRastrigin() {
        SwarmParams params;
        params.popSize = 40;
        params.dimension = 10;
        params.inertiaW = 0.9F;
        params.maxV = 2.0F;
        params.maxIter = 400;
        params.maxP = 5.12F;
        params.gloLoc = 2;
        params.funType = static_cast<std::int16_t>(FunctionCode::rastrigin);
        Swarm swarm;
        FixedSeedRandom random;
        // Comes before the first oneg, which works on the swarm prepared here and draws from the
        // same random source. With the seed fixed, each scheme gets the same curves.
        initialise(params, swarm, random, 18);
        NullPlotter dots;
        for (int generation = 1; generation <= params.maxIter; ++generation) {
            const GenerationSummary summary = oneg(params, swarm, random, dots, generation);
            // Fitness is counted from 1, so the scores handed over start at particle 1 and run for
            // popSize values lying one after another in memory.
            history_.record(generation, summary.bestValue, summary.bestIndex,
                            {&swarm.fitness(1), static_cast<std::size_t>(swarm.popSize())});
            window_.follow();
            QCoreApplication::processEvents();
        }
    }
};

TEST_P(HistoryContrast, EveryTextReadsAtAA) {
    // In force before the window is shown, and until the test ends.
    const testing::SchemeInForce scheme(GetParam());
    show();
    runRastrigin();
    QTest::qWait(20);
    const QImage shot = window_.grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(QStringLiteral("%1/history-contrast-%2.png")
                  .arg(QCoreApplication::applicationDirPath(), QLatin1String(GetParam().name)));
    // The boxes are in logical pixels and are used directly as positions in the picture, which
    // holds only at a ratio of 1.
    ASSERT_EQ(shot.devicePixelRatio(), 1.0);
    std::vector<std::pair<QString, QRect>> boxes;
    HistoryChart& chart = window_.chart();
    const QPoint chartAt = chart.mapTo(&window_, QPoint(0, 0));
    for (const QRect& box : chart.textBoxes()) {
        // From the chart's coordinates to the window's, as the picture is of the whole window.
        boxes.emplace_back(QStringLiteral("chart text"), box.translated(chartAt));
    }
    for (const char* name : {"cmdSaveCsv", "cmdSavePicture"}) {
        // Inside the bevel.
        boxes.emplace_back(QLatin1String(name), button(name)->geometry().adjusted(4, 4, -4, -4));
    }
    // Two boxes are the buttons, so at least eight must come from the chart; without this a chart
    // that reported no texts would pass.
    ASSERT_GE(boxes.size(), 10U);
    for (const auto& [what, box] : boxes) {
        const double ratio = testing::measuredContrast(shot, box);
        EXPECT_GE(ratio, kReadableContrast)
            << what.toStdString() << " at " << box.x() << "," << box.y() << " in the "
            << GetParam().name << " palette";
    }
}

// The scheme's name becomes the end of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Palettes, HistoryContrast, ::testing::ValuesIn(testing::kSchemes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
