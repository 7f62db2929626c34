/*
 * Pins the exact header and line a batch is summed up in, from two hand-made runs, so no swarm has
 * to move.
 */
#include "cli/batch_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace corvane {
namespace {

TEST(BatchSummary, LineHoldsEveryFieldTheFunctionAndTheFirstSeedUnderItsHeader) {
    RunRequest request;
    request.fieldTexts[entryIndex(Control::InertiaWText)] = "0.7";
    // Written raw, the tab would add a column and the newline a row, so the line must hold them
    // escaped.
    request.fieldTexts[entryIndex(Control::OutFileText)] = "runs\tof\\May\n.txt";
    request.function = FunctionCode::rastrigin;
    // One run of two reached: share 0.5, median and mean error both (1e-6 + 0.5) / 2 = 0.2500005.
    // ert_evaluations divides all evaluations by the successes: (4000 + 80000) / 1 = 84000.
    const RunOutcome runs[] = {{100, 4000, 1e-6, true}, {2000, 80000, 0.5, false}};
    const std::string line = summaryLine(request, 1000, summarise(runs));

    EXPECT_EQ(summaryHeader(),
              "population\tdimension\tinertia\tmax-velocity\tmax-iterations\tmax-position\t"
              "min-error\tneighbourhood\toutput\tfunction\tfirst_seed\truns\treached\t"
              "reached_share\tbest\tmedian\tmean\tworst\tmedian_generations_reached\t"
              "mean_generations_reached\tert_evaluations\n");
    EXPECT_EQ(line,
              "40\t2\t0.7\t10\t2000\t100\t0.00001\t0\truns\\tof\\\\May\\n.txt\trastrigin\t1000\t"
              "2\t1\t0.5\t1e-06\t0.2500005\t0.2500005\t0.5\t100\t100\t84000\n");
    EXPECT_EQ(std::ranges::count(line, '\t'), std::ranges::count(summaryHeader(), '\t'));
}

}  // namespace
}  // namespace corvane
