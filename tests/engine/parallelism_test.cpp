/*
 * Runs forEachPartInTwoPhases on several team sizes and part counts, with atomic counters
 * recording what ran and when. The settle callback copies the first-phase counters, and each
 * second-phase part notes whether settling has happened yet. The expectations are read only after
 * the call returns.
 */
#include "engine/parallelism.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace corvane {
namespace {

// One slow part in the first phase: a team that settles or starts the
// second phase before every first-phase part is done shows it.
TEST(ForEachPartInTwoPhases, SettlesBetweenThePhasesOnce) {
    struct Case {
        int threads;
        int parts;
    };
    // Team sizes below, equal to and above the part count: 3 threads share 8 parts unevenly, while
    // 4 threads have only 3 parts to run.
    const Case cases[] = {{1, 1}, {1, 4}, {2, 2}, {3, 8}, {8, 8}, {8, 13}, {4, 3}};
    for (const Case& c : cases) {
        const auto parts = static_cast<std::size_t>(c.parts);
        // Atomics can be neither copied nor moved, so each vector gets its final size here, with
        // its counters at zero.
        std::vector<std::atomic<int>> firstRuns(parts);
        std::vector<std::atomic<int>> secondRuns(parts);
        std::vector<std::atomic<int>> firstDoneAtSettle(parts);
        std::atomic<int> settles = 0;
        std::atomic<int> secondsBeforeSettle = 0;
        forEachPartInTwoPhases(
            Parallelism{c.threads, 0}, c.parts,
            [&](int part) {
                if (part == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                ++firstRuns[static_cast<std::size_t>(part)];
            },
            [&] {
                // The copy is needed because the counters read 1 after the call even if settling
                // came too early.
                for (std::size_t p = 0; p < parts; ++p) {
                    firstDoneAtSettle[p] = firstRuns[p].load();
                }
                ++settles;
            },
            [&](int part) {
                if (settles.load() == 0) {
                    ++secondsBeforeSettle;
                }
                ++secondRuns[static_cast<std::size_t>(part)];
            });
        const std::string what =
            std::to_string(c.parts) + " parts on " + std::to_string(c.threads) + " threads";
        EXPECT_EQ(settles.load(), 1) << what;
        EXPECT_EQ(secondsBeforeSettle.load(), 0) << what;
        for (std::size_t p = 0; p < parts; ++p) {
            EXPECT_EQ(firstRuns[p].load(), 1) << what << ", part " << p;
            EXPECT_EQ(firstDoneAtSettle[p].load(), 1) << what << ", part " << p << " at settle";
            EXPECT_EQ(secondRuns[p].load(), 1) << what << ", part " << p;
        }
    }
}

}  // namespace
}  // namespace corvane
