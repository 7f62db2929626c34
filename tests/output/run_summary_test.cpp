/*
 * Feeds lists of run outcomes to summarise and checks the resulting figures, then the two texts
 * made from them: tab-separated columns and a table for reading. One set of cases serves all the
 * tests, which pick rows by position, so their order matters. Fitness figures cover all runs of a
 * batch, while the generation figures cover just the runs that reached the goal and are empty when
 * none did.
 */
#include "output/run_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_locale.h"

namespace corvane {
namespace {

struct SummaryCase {
    const char* name;
    std::vector<RunOutcome> runs;
    BatchSummary expected;
};

// Figures worked out by hand from the runs.
const SummaryCase kCases[] = {
    {"none reaching",
     {{2000, 80000, 0.5, false}, {2000, 80000, 0.25, false}, {2000, 80000, 2.0, false}},
     {3, 0, 0.0, 0.25, 0.5, 0.9166666666666666, 2.0, std::nullopt, std::nullopt, std::nullopt}},
    {"all reaching",
     {{100, 4000, 4e-6, true},
      {300, 12000, 1e-6, true},
      {200, 8000, 9e-6, true},
      {1000, 40000, 2e-6, true}},
     // median of 1, 2, 4, 9 (e-6): (2 + 4) / 2; of 100, 200, 300, 1000:
     // (200 + 300) / 2; ERT 64000 / 4.
     {4, 4, 1.0, 1e-6, 3e-6, 4e-6, 9e-6, 250.0, 400.0, 16000.0}},
    {"some reaching",
     {{50, 1000, 5e-6, true},
      {1000, 20000, 0.125, false},
      {70, 1400, 8e-6, true},
      {1000, 20000, 0.5, false},
      {1000, 20000, 0.25, false}},
     // ERT: (1000 + 20000 + 1400 + 20000 + 20000) / 2.
     {5, 2, 0.4, 5e-6, 0.125, 0.1750026, 0.5, 60.0, 60.0, 31200.0}},
    {"one run", {{7, 280, 3.5, false}}, {1, 0, 0.0, 3.5, 3.5, 3.5, 3.5, {}, {}, {}}},
};

// The tolerance is relative, so 1e-6 is checked as strictly as 2.0. An expected 0 leaves a
// tolerance of 0 and must be met exactly.
void expectNear(double actual, double expected, const char* what, const char* name) {
    EXPECT_NEAR(actual, expected, std::abs(expected) * 1e-12) << name << ": " << what;
}

TEST(RunSummary, FiguresMatchTheHandComputedTable) {
    for (const SummaryCase& c : kCases) {
        const BatchSummary s = summarise(c.runs);
        EXPECT_EQ(s.runs, c.expected.runs) << c.name;
        EXPECT_EQ(s.reached, c.expected.reached) << c.name;
        expectNear(s.reachedShare, c.expected.reachedShare, "share", c.name);
        expectNear(s.best, c.expected.best, "best", c.name);
        expectNear(s.median, c.expected.median, "median", c.name);
        expectNear(s.mean, c.expected.mean, "mean", c.name);
        expectNear(s.worst, c.expected.worst, "worst", c.name);
        // Optionals are compared whole, so an empty figure matches only an empty one, not a zero.
        // For the runs of 50 and 70 generations that reached the goal, median and mean are both
        // 60.
        EXPECT_EQ(s.medianGenerations, c.expected.medianGenerations) << c.name;
        EXPECT_EQ(s.meanGenerations, c.expected.meanGenerations) << c.name;
        EXPECT_EQ(s.expectedEvaluations, c.expected.expectedEvaluations) << c.name;
    }
}

TEST(RunSummary, TsvColumnsLeaveTheSuccessFiguresEmptyWhenNoRunReachedMinError) {
    // Numbers must keep their decimal point while this locale is active, in the columns here and
    // in the table below.
    const TestLocale comma(kCommaLocale);
    ASSERT_TRUE(comma.active()) << comma.missing();
    std::string line;
    appendSummaryColumns(line, summarise(kCases[0].runs));
    // Each column brings its own tab in front, so the line can follow other columns. The three
    // missing figures still leave their tabs, which keeps the columns aligned with their names.
    EXPECT_EQ(line, "\t3\t0\t0\t0.25\t0.5\t0.9166666666666666\t2\t\t\t");
    // Needed because appendSummaryColumns adds to what the string already holds.
    line.clear();
    appendSummaryColumns(line, summarise(kCases[2].runs));
    EXPECT_EQ(line, "\t5\t2\t0.4\t5e-06\t0.125\t0.1750026\t0.5\t60\t60\t31200");
    // As many columns as names.
    EXPECT_EQ(std::ranges::count(line, '\t'), std::ranges::count(kSummaryColumns, '\t'));
}

TEST(RunSummary, TableSaysWhatReachedMinErrorAndWhenNoneDid) {
    const TestLocale comma(kCommaLocale);
    ASSERT_TRUE(comma.active()) << comma.missing();
    EXPECT_EQ(summaryTable(summarise(kCases[2].runs)),
              "summary of 5 runs\n"
              "  reached Min Error     2 of 5 (40%)\n"
              "  best fitness          best    5E-06\n"
              "                        median  0.125\n"
              "                        mean    0.1750026\n"
              "                        worst   0.5\n"
              "  generations           median 60, mean 60 (of the runs reaching Min Error)\n"
              "  ERT                   31200 evaluations\n");
    const std::string none = summaryTable(summarise(kCases[0].runs));
    EXPECT_NE(none.find("  ERT                   none: no run reached Min Error\n"),
              std::string::npos)
        << none;
    // With no run reaching the goal the generations line is left out altogether, while the ERT
    // line stays and gives the reason.
    EXPECT_EQ(none.find("generations"), std::string::npos) << none;
}

}  // namespace
}  // namespace corvane
