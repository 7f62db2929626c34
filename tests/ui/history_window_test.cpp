#include "ui/history_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>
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

// The rows of a box in which something is drawn on the ground colour.
int inkRows(const QImage& shot, const QRect& box, const QColor& ground) {
    int rows = 0;
    for (int y = std::max(box.top(), 0); y <= std::min(box.bottom(), shot.height() - 1); ++y) {
        for (int x = std::max(box.left(), 0); x <= std::min(box.right(), shot.width() - 1); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (std::abs(pixel.red() - ground.red()) + std::abs(pixel.green() - ground.green()) +
                    std::abs(pixel.blue() - ground.blue()) >
                96) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// Every text matches the pattern, and all have the same number of places.
void expectOneForm(const std::vector<QString>& texts, const QRegularExpression& form) {
    ASSERT_GE(texts.size(), 2U);
    const qsizetype places = texts.front().size() - texts.front().indexOf(QLatin1Char('.'));
    for (const QString& text : texts) {
        EXPECT_TRUE(form.match(text).hasMatch()) << text.toStdString();
        if (texts.front().contains(QLatin1Char('.'))) {
            EXPECT_EQ(text.size() - text.indexOf(QLatin1Char('.')), places) << text.toStdString();
        }
    }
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
    EXPECT_DOUBLE_EQ(scale.high, 1e3);

    const QImage shot = paintedAfresh();
    const QRect plot = chart.plotArea();
    const QColor best = curveColour(chart.palette(), Curve::best);
    for (const int generation : {20, 100, 150, 290}) {
        // The generation axis runs to 500 here.
        const int x =
            plot.left() + static_cast<int>(std::lround(generation * (plot.width() - 1) / 500.0));
        const double value = madeUp(generation, 100).bestValue;
        const int y = plot.bottom() -
                      static_cast<int>(std::lround(scale.fraction(value) * (plot.height() - 1)));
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
    // A name that reads as markup is shown as it is.
    const QString locked = scratch_.filePath(QStringLiteral("<b>locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    const WithoutDacOverride asAnyone;
    if (!WithoutDacOverride::modeBinds(asAnyone)) {
        GTEST_SKIP() << "root without a way to drop CAP_DAC_OVERRIDE";
    }
    const testing::ModalCloser closer;
    for (const char* name : {"cmdSaveCsv", "cmdSavePicture"}) {
        answer_ = locked + QStringLiteral("/") + QLatin1String(name);
        QTest::mouseClick(button(name), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.seen().empty(); }, 5000)) << name;
        const testing::ModalSeen& box = closer.seen().back();
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.title, QStringLiteral("Corvane"));
        EXPECT_EQ(box.textFormat, Qt::PlainText);
        const QString what = std::string_view(name) == "cmdSaveCsv" ? QStringLiteral("history")
                                                                    : QStringLiteral("picture");
        EXPECT_EQ(box.text,
                  QStringLiteral("The %1 could not be written to \"%2\": Permission denied.")
                      .arg(what, answer_));
    }
    EXPECT_EQ(closer.seen().size(), 2U);
    EXPECT_TRUE(QDir(locked).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// For a projector: the text, the pens and the margins grow with the
// window, the tick labels more than 20 pixels high at 1920 x 1080, and the
// picture still adds up strip by strip at every size.
TEST_F(HistoryWindowTest, TextAndLinesGrowWithTheWindow) {
    window_.chart().setRun(QStringLiteral("Sphere: 40 particles × 2 dimensions, seed 1"), 1.0);
    show();
    runGenerations(1, 400);
    const QColor ground = window_.chart().palette().color(QPalette::Base);
    struct Measured {
        double scale;
        int pixelSize;
        int labelInk;
        int lineRows;
    };
    std::vector<Measured> measured;
    for (const QSize size : {QSize(720, 480), QSize(1280, 800), QSize(1920, 1080)}) {
        SCOPED_TRACE(::testing::Message() << size.width() << " x " << size.height());
        window_.resize(size);
        QCoreApplication::processEvents();
        runGenerations(static_cast<int>(history_.size()) + 1,
                       static_cast<int>(history_.size()) + 3);
        HistoryChart& chart = window_.chart();
        ASSERT_EQ(onScreen(), paintedAfresh());
        const QImage shot = paintedAfresh();
        int labelInk = 0;
        for (const QRect& box : chart.textBoxes()) {
            labelInk = std::max(labelInk, inkRows(shot, box, ground));
        }
        // The dashed line's thickness, on a dash where no curve passes.
        const std::optional<int> row = chart.minErrorRow();
        ASSERT_TRUE(row.has_value());
        int lineRows = 0;
        const QColor dash = chart.palette().color(textRoleOn(chart.palette(), QPalette::Base));
        for (int x = chart.plotArea().right() - 40;
             x < chart.plotArea().right() - 2 && lineRows == 0; ++x) {
            for (int y = *row - 10; y <= *row + 10; ++y) {
                lineRows += shot.pixelColor(x, y) == dash ? 1 : 0;
            }
        }
        measured.push_back({HistoryChart::scaleFor(chart.size()), chart.chartFont().pixelSize(),
                            labelInk, lineRows});
    }
    // No text over another, down to a small window whose legend takes a
    // row of its own.
    for (const QSize size : {QSize(420, 320), QSize(720, 480), QSize(1920, 1080)}) {
        window_.resize(size);
        QCoreApplication::processEvents();
        const std::vector<QRect> boxes = window_.chart().textBoxes();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                EXPECT_FALSE(boxes[i].intersects(boxes[j]))
                    << "texts " << i << " and " << j << " at " << size.width() << " x "
                    << size.height();
            }
        }
    }
    const Measured& usual = measured.front();
    const Measured& projected = measured.back();
    EXPECT_LT(usual.scale, 1.1);
    EXPECT_GT(projected.scale, 2.4);
    const int base = QFontInfo(window_.chart().font()).pixelSize();
    for (const Measured& m : measured) {
        SCOPED_TRACE(::testing::Message() << "at a scale of " << m.scale);
        EXPECT_NEAR(m.pixelSize, base * m.scale, 1.0);
        EXPECT_NEAR(m.lineRows, 2.0 * m.scale, 1.0);
    }
    EXPECT_GE(projected.labelInk, 20);
    EXPECT_GE(projected.labelInk, usual.labelInk * 2);
}

// One form an axis: powers of ten on the logarithmic scale over seven
// decades, round decimals with the same places on the linear one a zero
// brings; whole generations.
TEST_F(HistoryWindowTest, TickLabelsTakeOneFormAnAxis) {
    show();
    runGenerations(1, 1200);
    HistoryChart& chart = window_.chart();
    ASSERT_TRUE(chart.fitnessScale().logarithmic);
    ASSERT_LE(chart.fitnessScale().low, 1e-6);
    expectOneForm(chart.fitnessTickTexts(),
                  QRegularExpression(QStringLiteral("^10⁻?[⁰¹²³⁴⁵⁶⁷⁸⁹]+$")));
    expectOneForm(chart.generationTickTexts(), QRegularExpression(QStringLiteral("^[0-9]+$")));

    // A run whose best is 0 from the start, its mean within 0.0003.
    history_.clear();
    for (int generation = 1; generation <= 50; ++generation) {
        const double scores[] = {0.0, 6e-4 / generation};
        history_.record(generation, 0.0, 1, scores);
    }
    window_.follow();
    QCoreApplication::processEvents();
    ASSERT_FALSE(chart.fitnessScale().logarithmic);
    const std::vector<QString> linear = chart.fitnessTickTexts();
    expectOneForm(linear, QRegularExpression(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$")));
    EXPECT_TRUE(linear.front().startsWith(QStringLiteral("0.0000")))
        << linear.front().toStdString();
    EXPECT_EQ(onScreen(), paintedAfresh());
}

// The Min Error as a dashed line where the fitness scale puts it, named in
// the legend; the axis reaches down to it; none without one.
TEST_F(HistoryWindowTest, MinErrorIsADashedLineWhereTheScaleSays) {
    show();
    runGenerations(1, 300, 100);
    HistoryChart& chart = window_.chart();
    EXPECT_FALSE(chart.minErrorRow().has_value());
    chart.setRun(QStringLiteral("Sphere: 40 particles × 2 dimensions, seed 1"), 1e-5);
    QCoreApplication::processEvents();
    // Down past the Min Error, whose line stands clear of the frame.
    EXPECT_DOUBLE_EQ(chart.fitnessScale().low, 1e-6);
    const std::optional<int> row = chart.minErrorRow();
    ASSERT_TRUE(row.has_value());
    const QRect plot = chart.plotArea();
    EXPECT_LT(*row, plot.bottom() - plot.height() / 10);
    chart.setRun(QStringLiteral("Sphere: 40 particles × 2 dimensions, seed 1"), 1e-1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(chart.minErrorRow().has_value());
    const int y = *chart.minErrorRow();
    EXPECT_EQ(y, plot.bottom() - static_cast<int>(std::lround(chart.fitnessScale().fraction(1e-1) *
                                                              (plot.height() - 1))));
    // Dashes: along the line the text colour comes and goes, in runs.
    const QImage shot = paintedAfresh();
    const QColor dash = chart.palette().color(textRoleOn(chart.palette(), QPalette::Base));
    int on = 0;
    int changes = 0;
    bool previous = false;
    for (int x = plot.left() + 2; x < plot.right() - 2; ++x) {
        const bool here = shot.pixelColor(x, y) == dash;
        on += here ? 1 : 0;
        changes += here != previous ? 1 : 0;
        previous = here;
    }
    const int length = plot.width() - 4;
    EXPECT_GT(on, length / 3);
    EXPECT_LT(on, length * 9 / 10);
    EXPECT_GT(changes, 20);
    EXPECT_EQ(onScreen(), shot);
}

// The longest title a run can have, a clock seed's twenty digits at its
// end, is shown whole at the window's usual size: the seed repeats the run.
TEST_F(HistoryWindowTest, TheLongestTitleShowsItsSeedAtTheUsualSize) {
    show();
    SwarmParams params;
    params.popSize = 32767;
    params.dimension = 32767;
    params.funType = static_cast<std::int16_t>(FunctionCode::griewank);
    window_.showRun(RunRecipe{{}, params, std::numeric_limits<std::uint64_t>::max()});
    const HistoryChart& chart = window_.chart();
    ASSERT_TRUE(chart.title().endsWith(QStringLiteral("18446744073709551615")))
        << chart.title().toStdString();
    EXPECT_EQ(chart.shownTitle(), chart.title());
}

// Through the program's window: the history window's title is the run's
// function, swarm size x dimension and seed, and its Min Error is drawn.
class HistoryOfTheWindowsRun : public testing::WindowTest {};

TEST_F(HistoryOfTheWindowsRun, TitleNamesTheRunAndTheMinErrorLineShows) {
    chooseFunction(2);
    focusAndType(Item::PopSizeText, QStringLiteral("30"));
    focusAndType(Item::DimensionText, QStringLiteral("10"));
    focusAndType(Item::MinErrorText, QStringLiteral("0.5"));
    focusAndType(Item::MaxIterText, QStringLiteral("40"));
    field(Item::OutFileText)->setText(resultsPath());
    QTest::keyClick(&window(), Qt::Key_H, Qt::ControlModifier);
    HistoryWindow& history = window().historyWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&history));
    EXPECT_TRUE(history.chart().title().isEmpty());
    const testing::ModalCloser closer;
    ASSERT_TRUE(runToTheEnd());
    ASSERT_TRUE(window().controller().lastRun().has_value());
    const std::uint64_t seed = window().controller().lastRun()->seed;
    EXPECT_EQ(
        history.chart().title(),
        QStringLiteral("Generalized Rastrigrin: 30 particles × 10 dimensions, seed %1").arg(seed));
    EXPECT_TRUE(history.chart().minErrorRow().has_value());
    EXPECT_LE(history.chart().fitnessScale().low, 0.5);

    // The next run's, from its Run on.
    chooseFunction(0);
    focusAndType(Item::DimensionText, QStringLiteral("2"));
    click(Item::cmdStart);
    click(Item::cmdSwarm);
    EXPECT_TRUE(history.chart().title().startsWith(
        QStringLiteral("Sphere: 30 particles × 2 dimensions, seed ")))
        << history.chart().title().toStdString();
    ASSERT_TRUE(waitUntilIdle());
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
        params.minError = 0.00001;
        window_.showRun(RunRecipe{{}, params, 18});
        Swarm swarm;
        FixedSeedRandom random;
        initialise(params, swarm, random, 18);
        NullPlotter dots;
        for (int generation = 1; generation <= params.maxIter; ++generation) {
            const GenerationSummary summary = oneg(params, swarm, random, dots, generation);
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

// The best curve is drawn in a colour that stands out from the chart's
// ground under every scheme, the highlight itself where that does.
TEST_P(HistoryContrast, TheBestCurveStandsOutFromTheGround) {
    const testing::SchemeInForce scheme(GetParam());
    show();
    runRastrigin();
    QTest::qWait(20);
    HistoryChart& chart = window_.chart();
    const QPalette& palette = chart.palette();
    const QColor best = curveColour(palette, Curve::best);
    EXPECT_GE(contrastRatio(best, palette.color(QPalette::Base)), 3.0) << GetParam().name;
    if (contrastRatio(palette.color(QPalette::Highlight), palette.color(QPalette::Base)) >= 3.0) {
        EXPECT_EQ(best, palette.color(QPalette::Highlight)) << GetParam().name;
    }
    const QImage shot = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect plot = chart.plotArea();
    int drawn = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        for (int x = plot.left(); x <= plot.right(); ++x) {
            drawn += shot.pixel(x, y) == best.rgb() ? 1 : 0;
        }
    }
    EXPECT_GE(drawn, plot.width()) << "the curve's pixels in the " << GetParam().name << " palette";
}

// The scheme's name becomes the end of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Palettes, HistoryContrast, ::testing::ValuesIn(testing::kSchemes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
