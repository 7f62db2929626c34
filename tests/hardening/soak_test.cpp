/*
 * Puts one window through ten runs with drawn settings, pausing some and stopping others early,
 * and checks the generation count, the controls and the results file after each. Ticks of the
 * window's timer serve as the clock that tells when to pause or stop. A run that ends by itself is
 * noted in finished and must add one report, while a stopped run must add none. At the end the
 * file is parsed again and each report is compared with the run noted at the same position.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/window_test.h"
#include "ui/tick_timer.h"

namespace corvane {
namespace {

// dims is the number a report states and dimLines the number of dimension lines counted in it;
// both must match the run, so a report cut short shows up.
struct Report {
    int iter = 0;
    int dims = 0;
    int dimLines = 0;
};

// The reports in a results file, by their lines.
std::vector<Report> reportsIn(const QByteArray& bytes) {
    std::vector<Report> reports;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.chopped(raw.endsWith('\r') ? 1 : 0);
        if (line.startsWith("Iter: ")) {
            // The number starts at index 6 and ends at the next blank: in "Iter: 12 " that blank
            // is at 8, so two characters are taken and give 12.
            reports.push_back({line.mid(6, line.indexOf(' ', 6) - 6).toInt(), 0, 0});
        } else if (line.startsWith("Neighd. size") && !reports.empty()) {
            reports.back().dims = line.mid(line.indexOf(" #Dims ") + 7).trimmed().toInt();
        } else if (line.startsWith("Dim. ") && !reports.empty()) {
            ++reports.back().dimLines;
        }
    }
    return reports;
}

using SoakTest = testing::WindowTest;

TEST_F(SoakTest, TenRunsWithPauseContinueAndStopAtRandomGenerations) {
    const QString results = scratchPath(QStringLiteral("soak.txt"));
    type("OutFileText", results);
    type("MinErrorText", QStringLiteral("0"));

    // Ticks of the current run, counted after the window has handled each.
    int ticks = 0;
    // Qt calls slots in the order they were connected, so this one runs after those connected
    // earlier.
    QObject::connect(&window().timer(), &TickTimer::timeout, &window(), [&ticks] { ++ticks; });
    auto waitForTick = [&](int n) { return QTest::qWaitFor([&] { return ticks >= n; }, 20000); };

    // The generator's output is fixed by the standard but that of uniform_int_distribution is not,
    // so another library may draw other runs. The checks after the loop make sure both kinds
    // occurred.
    std::mt19937 random(20260105);
    auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    struct Finished {
        int maxIter;
        int dimension;
    };
    std::vector<Finished> finished;
    int stopped = 0;

    for (int run = 1; run <= 10; ++run) {
        const int maxIter = between(4, 12);
        const int function = between(0, 4);
        const int dimension = between(2, 5);
        const std::optional<int> stopAt =
            between(0, 2) == 0 ? std::optional<int>(between(1, maxIter - 1)) : std::nullopt;
        // A pause must come before the run's last tick. With a stop at 3 the latest pause is 2;
        // without a stop, 8 generations allow up to 7; a stop at 1 leaves 0 and therefore no
        // pause.
        const int lastBeforeEnd = stopAt.value_or(maxIter) - 1;
        const std::optional<int> pauseAt = between(0, 1) == 0 && lastBeforeEnd >= 1
                                               ? std::optional<int>(between(1, lastBeforeEnd))
                                               : std::nullopt;
        SCOPED_TRACE("run " + std::to_string(run) + ": maxIter " + std::to_string(maxIter) +
                     ", pause at " + std::to_string(pauseAt.value_or(0)) + ", stop at " +
                     std::to_string(stopAt.value_or(0)));

        type("PopSizeText", QString::number(between(5, 60)));
        type("DimensionText", QString::number(dimension));
        type("GloLocText", QString::number(between(0, 4)));
        type("MaxIterText", QString::number(maxIter));
        chooseFunction(function);
        click("cmdStart");
        ASSERT_TRUE(enabled("cmdSwarm"));
        ticks = 0;
        click("cmdSwarm");

        if (pauseAt) {
            ASSERT_TRUE(waitForTick(*pauseAt));
            click("cmdPause");
            // Keeps events flowing for a while, so that a tick slipping through the pause would be
            // counted.
            QTest::qWait(120);
            EXPECT_EQ(ticks, *pauseAt) << "no generation while paused";
            EXPECT_EQ(label("Label_gen"), QString::number(*pauseAt));
            click("cmdPause");
        }
        if (stopAt) {
            ASSERT_TRUE(waitForTick(*stopAt));
            click("cmdStop");
            QTest::qWait(120);
            EXPECT_EQ(ticks, *stopAt) << "no generation after Stop";
            EXPECT_EQ(label("Label_gen"), QString::number(*stopAt));
            EXPECT_TRUE(enabled("cmdStart"));
            ++stopped;
        } else {
            ASSERT_TRUE(waitUntilIdle());
            EXPECT_EQ(ticks, maxIter);
            EXPECT_EQ(label("Label_gen"), QString::number(maxIter));
            expectIdleAfterARun();
            // Function 4 is expected to report 2 dimensions whatever was typed into the field.
            finished.push_back({maxIter, function == 4 ? 2 : dimension});
        }
        // Checked after every run, so a report from a stopped run, or a lost one, is caught in the
        // run that caused it.
        EXPECT_EQ(reportsIn(fileBytes(results)).size(), finished.size());
    }

    const std::vector<Report> reports = reportsIn(fileBytes(results));
    ASSERT_EQ(reports.size(), finished.size());
    EXPECT_GT(stopped, 0) << "the seed should stop some runs";
    ASSERT_FALSE(finished.empty()) << "the seed should finish some runs";
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].iter, finished[i].maxIter) << "report " << i + 1;
        EXPECT_EQ(reports[i].dims, finished[i].dimension) << "report " << i + 1;
        EXPECT_EQ(reports[i].dimLines, finished[i].dimension) << "report " << i + 1;
    }
}

}  // namespace
}  // namespace corvane
