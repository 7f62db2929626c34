#include "ui/thread_calls.h"

#include <gtest/gtest.h>

#include <QTest>

#include <thread>
#include <vector>

namespace corvane {
namespace {

// Calls posted from two other threads at once run on the window's thread,
// each once, and each thread's in the order it posted them.
TEST(ThreadCalls, RunOnTheOwnersThreadInTheOrderPosted) {
    ThreadCalls calls;
    constexpr int kEach = 500;
    constexpr std::size_t kAll = 2 * static_cast<std::size_t>(kEach);
    const std::thread::id here = std::this_thread::get_id();
    std::vector<int> heard[2];
    bool allHere = true;
    {
        std::jthread first([&] {
            for (int k = 0; k < kEach; ++k) {
                calls.post([&, k] {
                    heard[0].push_back(k);
                    allHere = allHere && std::this_thread::get_id() == here;
                });
            }
        });
        std::jthread second([&] {
            for (int k = 0; k < kEach; ++k) {
                calls.post([&, k] {
                    heard[1].push_back(k);
                    allHere = allHere && std::this_thread::get_id() == here;
                });
            }
        });
    }
    EXPECT_TRUE(heard[0].empty() && heard[1].empty()) << "nothing runs before the event loop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard[0].size() + heard[1].size() == kAll; }, 5000));
    std::vector<int> inOrder(kEach);
    for (int k = 0; k < kEach; ++k) {
        inOrder[static_cast<std::size_t>(k)] = k;
    }
    EXPECT_EQ(heard[0], inOrder);
    EXPECT_EQ(heard[1], inOrder);
    EXPECT_TRUE(allHere);
}

// A call that runs the event loop itself (a message box does) finds the
// calls after it still run, and in their turn.
TEST(ThreadCalls, ACallThatRunsTheEventLoopLetsTheNextRunInTurn) {
    ThreadCalls calls;
    std::vector<int> heard;
    calls.post([&] {
        heard.push_back(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return heard.size() == 3; }, 5000));
        heard.push_back(4);
    });
    calls.post([&] { heard.push_back(2); });
    calls.post([&] { heard.push_back(3); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.size() == 4; }, 5000));
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace corvane
