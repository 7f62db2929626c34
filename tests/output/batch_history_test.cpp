#include "output/batch_history.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "output/number_format.h"
#include "tests/support/test_locale.h"

namespace corvane {
namespace {

TEST(BatchHistory, LinesCarryTheRunAndEvaluationsAndReadBackToTheSameBits) {
    const std::vector<HistoryEntry> entries{
        {1, 1.0 / 3.0, 7, 12.5},
        {2, 9.11665694681377e-06, 40, std::numeric_limits<double>::denorm_min()},
        {3, -0.0, 1, std::numeric_limits<double>::max()},
    };
    const TestLocale comma(kCommaLocale);
    ASSERT_TRUE(comma.active()) << comma.missing();
    std::string text;
    appendBatchHistory(text, {3, 18446744073709551615ULL, 40}, entries);
    EXPECT_EQ(text,
              "3,18446744073709551615,1,40,0.3333333333333333,7,12.5\n"
              "3,18446744073709551615,2,80,9.11665694681377e-06,40,5e-324\n"
              "3,18446744073709551615,3,120,-0,1,1.7976931348623157e+308\n");

    std::istringstream lines(text);
    std::size_t i = 0;
    for (std::string line; std::getline(lines, line); ++i) {
        // The fifth field, best_fitness, as a reading program takes it.
        std::size_t at = 0;
        for (int comma = 0; comma < 4; ++comma) {
            at = line.find(',', at) + 1;
        }
        double best = 0.0;
        std::from_chars(line.data() + at, line.data() + line.size(), best);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(best),
                  std::bit_cast<std::uint64_t>(entries[i].bestValue))
            << line;
    }
    EXPECT_EQ(i, entries.size());
}

// The best is written once and copied while it stays; a new best particle
// at the same value is written afresh, and the copy holds across the
// blocks of lines the text is made in.
TEST(BatchHistory, AnUnchangedBestIsCopiedAndANewParticleIsWritten) {
    std::vector<HistoryEntry> entries;
    std::string expected;
    for (int generation = 1; generation <= 150; ++generation) {
        const int particle = generation <= 70 ? 3 : 9;
        const double best = generation <= 120 ? 0.5 : 0.25;
        entries.push_back({generation, best, particle, 1.5});
        expected += "2,7," + std::to_string(generation) + "," + std::to_string(10 * generation) +
                    "," + (best == 0.5 ? "0.5" : "0.25") + "," + std::to_string(particle) +
                    ",1.5\n";
    }
    std::string text;
    appendBatchHistory(text, {2, 7, 10}, entries);
    EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace corvane
