#include "engine/parallelism.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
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

// Every part once, on as many threads at once as the parts or the setting
// allow and no more. Each part waits for the others a team of that size
// would run beside it, so a team that runs fewer at once never gets past.
TEST(ForEachPart, RunsEveryPartOnceOnAsManyThreadsAsAllowed) {
    struct Case {
        int threads;
        int parts;
    };
    const Case cases[] = {{1, 1}, {1, 5}, {2, 2}, {3, 8}, {8, 8}, {8, 13}, {4, 3}, {16, 16}};
    for (const Case& c : cases) {
        const int together = std::min(c.threads, c.parts);
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.parts));
        std::atomic<int> started = 0;
        std::atomic<int> running = 0;
        std::atomic<int> most = 0;
        std::mutex mutex;
        std::set<std::thread::id> threads;
        forEachPart(Parallelism{c.threads, 0}, c.parts, [&](int part) {
            ++runs[static_cast<std::size_t>(part)];
            const int now = ++running;
            for (int seen = most.load(); seen < now && !most.compare_exchange_weak(seen, now);) {
            }
            ++started;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (started.load() < together && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            {
                const std::scoped_lock lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            --running;
        });
        const std::string what =
            std::to_string(c.parts) + " parts on " + std::to_string(c.threads) + " threads";
        for (std::size_t p = 0; p < runs.size(); ++p) {
            EXPECT_EQ(runs[p].load(), 1) << what << ", part " << p;
        }
        EXPECT_EQ(most.load(), together) << what << ": parts at once";
        EXPECT_LE(threads.size(), static_cast<std::size_t>(together)) << what;
    }
}

// The window's engine and another computation may ask for threads at the
// same time; each must get all of its parts, each once.
TEST(ForEachPart, CallersOnSeveralThreadsAtOnceEachGetTheirParts) {
    constexpr int kCallers = 3;
    constexpr int kRounds = 200;
    constexpr int kParts = 6;
    std::vector<std::vector<int>> runs(kCallers, std::vector<int>(kParts, 0));
    std::vector<std::atomic<int>> settles(kCallers);
    {
        std::vector<std::jthread> callers;
        callers.reserve(kCallers);
        for (int caller = 0; caller < kCallers; ++caller) {
            callers.emplace_back([&, caller] {
                auto& mine = runs[static_cast<std::size_t>(caller)];
                for (int round = 0; round < kRounds; ++round) {
                    forEachPartInTwoPhases(
                        Parallelism{4, 0}, kParts,
                        [&](int part) { ++mine[static_cast<std::size_t>(part)]; },
                        [&] { ++settles[static_cast<std::size_t>(caller)]; },
                        [&](int part) { ++mine[static_cast<std::size_t>(part)]; });
                }
            });
        }
    }
    for (std::size_t caller = 0; caller < runs.size(); ++caller) {
        EXPECT_EQ(settles[caller].load(), kRounds) << "caller " << caller;
        for (std::size_t part = 0; part < runs[caller].size(); ++part) {
            EXPECT_EQ(runs[caller][part], 2 * kRounds) << "caller " << caller << ", part " << part;
        }
    }
}

double processSeconds() {
    std::timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Between steps the threads sleep in the kernel: a window that has shown
// its last generation must not keep processors busy. Spinning workers would
// take the whole wait on each of them.
TEST(ForEachPart, ThreadsTakeNoProcessorTimeBetweenSteps) {
    constexpr int kThreads = 4;
    forEachPartInTwoPhases(
        Parallelism{kThreads, 0}, kThreads, [](int) {}, [] {}, [](int) {});
    // Long past any polling before they sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double before = processSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double idle = processSeconds() - before;
    EXPECT_LT(idle, 0.03) << "seconds of processor time in 0.3 s between steps";
}

// Between the two phases the workers wait for the second awake, but only
// for a moment: a settle that takes long finds them asleep, not spinning
// through it on every processor.
TEST(ForEachPartInTwoPhases, WorkersSleepThroughALongSettle) {
    constexpr int kThreads = 4;
    double duringSettle = 0.0;
    forEachPartInTwoPhases(
        Parallelism{kThreads, 0}, kThreads, [](int) {},
        [&] {
            // Past the moment the workers stay awake for.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const double before = processSeconds();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            duringSettle = processSeconds() - before;
        },
        [](int) {});
    EXPECT_LT(duringSettle, 0.03) << "seconds of processor time in a settle of 0.3 s";
}

}  // namespace
}  // namespace corvane
