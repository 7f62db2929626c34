#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include <sstream>
#include <string>
#include <vector>

#include "engine/benchmarks.h"
#include "output/number_format.h"
#include "output/run_history.h"
#include "tests/support/window_test.h"

namespace corvane::testing {
namespace {

class LookCloser : public WindowTest {
protected:
    QAction* entry(const QString& text) {
        const QList<QAction*> entries = window().plotMenu().menu().actions();
        for (QAction* action : entries) {
            if (action->text() == text) {
                return action;
            }
        }
        ADD_FAILURE() << "no " << text.toStdString();
        return nullptr;
    }
    // F10, and what the engine then has to compute before the step shows.
    void stepKey() {
        QTest::keyClick(&window(), Qt::Key_F10);
        window().finishEngineWork();
    }
    int shownGeneration() { return labelText(Item::Label_gen).toInt(); }
    int reports() { return static_cast<int>(results().count("Iter: ")); }

    // Set Para. and Run with these fields, paused before its first tick.
    void startPaused(const QString& maxIter) {
        focusAndType(Item::OutFileText, resultsPath());
        focusAndType(Item::MaxIterText, maxIter);
        chooseFunction(2);
        click(Item::cmdStart);
        click(Item::cmdSwarm);
        click(Item::cmdPause);
        ASSERT_EQ(get<QPushButton>(Item::cmdPause)->text(), QStringLiteral("Continue..."));
    }
};

TEST_F(LookCloser, EveryEntryHasItsNameAndShortcut) {
    struct Row {
        QString text;
        QKeySequence keys;
    };
    const Row rows[] = {
        {QStringLiteral("Step One Generation"), QKeySequence(Qt::Key_F10)},
        {QStringLiteral("Show History"), QKeySequence(Qt::CTRL | Qt::Key_H)},
        {QStringLiteral("Copy Picture"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {QStringLiteral("Save Picture..."), QKeySequence(Qt::CTRL | Qt::Key_S)},
        {QStringLiteral("Copy Run as Command"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
        {QStringLiteral("Record Animation..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)},
        {QStringLiteral("Stop Recording"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
    };
    for (const Row& row : rows) {
        QAction* action = entry(row.text);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), row.keys) << row.text.toStdString();
        EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
        EXPECT_TRUE(action->isShortcutVisibleInContextMenu());
    }
}

// Paused, F10 runs one generation as a tick would and the run stays paused;
// Continue goes on from there. Outside a pause it does nothing.
TEST_F(LookCloser, StepRunsOneGenerationAndStaysPaused) {
    stepKey();
    EXPECT_EQ(labelText(Item::Label_gen), QString());
    startPaused(QStringLiteral("2000"));
    EXPECT_TRUE(entry(QStringLiteral("Step One Generation"))->isEnabled());
    for (int n = 1; n <= 3; ++n) {
        stepKey();
        EXPECT_EQ(shownGeneration(), n);
        EXPECT_FALSE(window().timer().isActive());
        EXPECT_EQ(get<QPushButton>(Item::cmdPause)->text(), QStringLiteral("Continue..."));
        EXPECT_EQ(window().history().size(), static_cast<std::size_t>(n));
    }
    click(Item::cmdPause);
    EXPECT_FALSE(entry(QStringLiteral("Step One Generation"))->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return shownGeneration() >= 5; }, 5000));
    click(Item::cmdStop);
    const int stopped = shownGeneration();
    stepKey();
    EXPECT_EQ(shownGeneration(), stopped);
    EXPECT_EQ(reports(), 0);
}

// The step that ends the run ends it as a tick would: one report, the
// controls of a finished run; F10 then does nothing.
TEST_F(LookCloser, AStepThatEndsTheRunWritesItsReportOnce) {
    startPaused(QStringLiteral("3"));
    for (int n = 0; n < 3; ++n) {
        stepKey();
    }
    EXPECT_EQ(shownGeneration(), 3);
    EXPECT_EQ(reports(), 1);
    expectIdleAfterARun();
    EXPECT_EQ(get<QPushButton>(Item::cmdPause)->text(), QStringLiteral("Continue..."));
    EXPECT_FALSE(entry(QStringLiteral("Step One Generation"))->isEnabled());
    stepKey();
    EXPECT_EQ(shownGeneration(), 3);
    EXPECT_EQ(reports(), 1);
}

// After a run the history's CSV has a line for every generation, its last
// the best fitness and particle the window shows and the report gives.
TEST_F(LookCloser, TheHistoryEndsWhereTheWindowAndTheReportDo) {
    focusAndType(Item::OutFileText, resultsPath());
    focusAndType(Item::MaxIterText, QStringLiteral("40"));
    chooseFunction(1);
    QTest::keyClick(&window(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(window().historyWindow().isVisible());
    EXPECT_EQ(window().historyWindow().windowTitle(), QStringLiteral("Corvane History"));
    ASSERT_TRUE(runToTheEnd());

    std::istringstream csv(historyCsv(window().history()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(csv, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 41U);
    EXPECT_EQ(lines.front(), "generation,best_fitness,best_particle,mean_fitness");
    std::istringstream last(lines.back());
    std::string generation;
    std::string best;
    std::string particle;
    std::getline(last, generation, ',');
    std::getline(last, best, ',');
    std::getline(last, particle, ',');
    EXPECT_EQ(generation, "40");
    EXPECT_EQ(QString::fromStdString(particle), labelText(Item::Label_binx));
    const QString shownBest = labelText(Item::Label_bfit);
    const char separator = shownBest.contains(QLatin1Char(',')) ? ',' : '.';
    const QString bestText = QString::fromStdString(formatGeneral(std::stod(best), separator));
    EXPECT_EQ(bestText, shownBest);
    EXPECT_TRUE(results().contains(("Best val: " + bestText + " ").toUtf8())) << results().data();
}

// Save Picture proposes the name of what the plot shows: the function of
// the run drawn and its last generation shown, while paused with the next
// one computed ahead and after the run, with another function chosen since.
TEST_F(LookCloser, SavePictureProposesTheShownRunsFunctionAndGeneration) {
    QStringList proposed;
    window().setAskSaveName(
        [&](QWidget&, const QString&, const QString& offered, const QString&) -> QString {
            proposed.push_back(QFileInfo(offered).fileName());
            return {};
        });
    startPaused(QStringLiteral("5"));
    for (int n = 0; n < 3; ++n) {
        stepKey();
    }
    ASSERT_EQ(shownGeneration(), 3);
    QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);

    click(Item::cmdPause);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(shownGeneration(), 5);
    chooseFunction(3);
    ASSERT_EQ(window().params().funType, static_cast<std::int16_t>(FunctionCode::griewank));
    QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);

    EXPECT_EQ(proposed, (QStringList{QStringLiteral("corvane-rastrigin-generation-3.png"),
                                     QStringLiteral("corvane-rastrigin-generation-5.png")}));
}

// A picture that cannot be written is named with the reason in a box, and
// nothing else changes.
TEST_F(LookCloser, APictureThatCannotBeWrittenSaysSoAndChangesNothing) {
    QString target = scratchPath(QStringLiteral("no-such-folder/plot.png"));
    QString proposed;
    window().setAskSaveName(
        [&](QWidget&, const QString&, const QString& offered, const QString&) -> QString {
            proposed = offered;
            return target;
        });
    ModalCloser closer;
    const QString before = labelText(Item::Label_gen);
    QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.seen().empty(); }, 5000));
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("corvane-plot-generation-0.png")))
        << proposed.toStdString();
    EXPECT_EQ(closer.seen().front().icon, QMessageBox::Warning);
    EXPECT_TRUE(closer.seen().front().text.contains(target))
        << closer.seen().front().text.toStdString();
    EXPECT_EQ(labelText(Item::Label_gen), before);
    EXPECT_FALSE(QFile::exists(target));
    expectEnabled({Item::cmdStart, Item::PopSizeText}, {Item::cmdSwarm});
}

}  // namespace
}  // namespace corvane::testing
