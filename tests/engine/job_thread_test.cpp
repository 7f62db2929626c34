#include "engine/job_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace corvane {
namespace {

// Spins until it is asked to give up, so the test decides when it ends.
struct HeldJob {
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};

    JobRunner::Job job() {
        return [this](const std::atomic<bool>& giveUp) {
            started.store(true);
            while (!giveUp.load()) {
                std::this_thread::yield();
            }
            ended.store(true);
        };
    }
    void waitUntilStarted() const {
        while (!started.load()) {
            std::this_thread::yield();
        }
    }
};

// Jobs run one at a time in the order given, off the caller's thread, and
// the caller hears after each; what a job wrote is the caller's once it has
// waited. A job started while the news of the one before is on its way
// makes done() false again, so only the news of the last job is sure to
// find done() true (a window asks it as the news comes).
TEST(JobThread, RunsJobsInTurnOffTheCallersThreadAndTellsAfterEach) {
    std::atomic<int> news{0};
    std::atomic<bool> doneWhenTold{false};
    const JobThread* told = nullptr;
    JobThread worker("corvane-test", [&] {
        doneWhenTold.store(told->done());
        news.fetch_add(1);
    });
    told = &worker;
    EXPECT_TRUE(worker.running());
    EXPECT_TRUE(worker.done());
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> order;
    bool elsewhere = true;
    for (int k = 1; k <= 3; ++k) {
        worker.start([&, k](const std::atomic<bool>& giveUp) {
            elsewhere = elsewhere && std::this_thread::get_id() != caller;
            EXPECT_FALSE(giveUp.load()) << "a fresh job is not asked to give up";
            order.push_back(k);
        });
    }
    worker.wait();
    EXPECT_TRUE(worker.done());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(elsewhere);
    // Stopping joins the thread, so every news has been told by then.
    worker.stop();
    EXPECT_EQ(news.load(), 3);
    EXPECT_TRUE(doneWhenTold.load());
}

// Asked to give up, the job in hand learns it and ends; the next job starts
// with the flag down again.
TEST(JobThread, GivingUpReachesTheJobInHandOnly) {
    JobThread worker("corvane-test");
    HeldJob held;
    worker.start(held.job());
    held.waitUntilStarted();
    EXPECT_FALSE(worker.done());
    worker.giveUp();
    worker.wait();
    EXPECT_TRUE(held.ended.load());

    bool askedAtStart = true;
    worker.start([&](const std::atomic<bool>& giveUp) { askedAtStart = giveUp.load(); });
    worker.wait();
    EXPECT_FALSE(askedAtStart);
}

// Stop gives up the job in hand and waits for it and for the thread: when
// it returns, nothing of the worker runs, and a job given later is dropped.
TEST(JobThread, StopEndsTheJobInHandAndTheThread) {
    JobThread worker("corvane-test");
    HeldJob held;
    worker.start(held.job());
    held.waitUntilStarted();

    worker.stop();

    EXPECT_TRUE(held.ended.load());
    EXPECT_FALSE(worker.running());
    EXPECT_TRUE(worker.done());
    bool ran = false;
    worker.start([&ran](const std::atomic<bool>&) { ran = true; });
    worker.wait();
    EXPECT_FALSE(ran);
}

// Its destruction is a stop: a job still held is given up and waited for.
TEST(JobThread, DestructionWaitsForTheJobInHand) {
    HeldJob held;
    {
        JobThread worker("corvane-test");
        worker.start(held.job());
        held.waitUntilStarted();
    }
    EXPECT_TRUE(held.ended.load());
}

// In place, a job runs at once in the caller's thread, never asked to
// give up; after stop() nothing runs.
TEST(JobsInPlace, RunsEachJobAtOnceInTheCallersThread) {
    JobsInPlace jobs;
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> order;
    for (int k = 1; k <= 2; ++k) {
        jobs.start([&, k](const std::atomic<bool>& giveUp) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_FALSE(giveUp.load());
            order.push_back(k);
        });
        EXPECT_EQ(order.size(), static_cast<std::size_t>(k)) << "not at once";
        EXPECT_TRUE(jobs.done());
    }
    jobs.stop();
    jobs.start([&](const std::atomic<bool>&) { order.push_back(3); });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// Jobs handed over while one runs wait their turn; giving up drops them
// with the one in hand.
TEST(JobThread, GivingUpDropsTheJobsWaitingToStart) {
    JobThread worker("corvane-test");
    HeldJob held;
    worker.start(held.job());
    held.waitUntilStarted();
    bool ran = false;
    worker.start([&ran](const std::atomic<bool>&) { ran = true; });
    worker.giveUp();
    worker.wait();
    EXPECT_TRUE(held.ended.load());
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace corvane
