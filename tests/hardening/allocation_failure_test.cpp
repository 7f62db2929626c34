// Run when the swarm cannot be allocated after all, through the real
// initialisation: this binary's global operator new refuses large blocks on
// request, as an exhausted system would, without exhausting this one.

#include <malloc.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/job_thread.h"
#include "engine/swarm_state.h"
#include "output/run_history.h"
#include "tests/hardening/abandoned_run.h"

namespace {

enum class Refusal { none, badAlloc, lengthError, overBudget };

// Read by operator new; set only by the test thread, while no engine
// worker runs a job.
Refusal refusal = Refusal::none;
std::size_t refuseFrom = 0;  // badAlloc, lengthError: blocks this large
std::size_t budget = 0;      // overBudget: live bytes may not pass it
// An engine worker's thread allocates too, beside the test's.
std::atomic<std::size_t> liveBytes = 0;

void* allocate(std::size_t size) {
    if ((refusal == Refusal::badAlloc || refusal == Refusal::lengthError) && size >= refuseFrom) {
        if (refusal == Refusal::lengthError) {
            throw std::length_error("refused by the test");
        }
        throw std::bad_alloc();
    }
    if (refusal == Refusal::overBudget && liveBytes + size > budget) {
        throw std::bad_alloc();
    }
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    liveBytes += ::malloc_usable_size(block);
    return block;
}

void release(void* block) noexcept {
    if (block != nullptr) {
        liveBytes -= ::malloc_usable_size(block);
        std::free(block);
    }
}

}  // namespace

// Every plain form, so that no block crosses between this allocator and the
// sanitizer's.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }

namespace corvane {
namespace {

using Rig = ControllerRig;

class Refusing {
public:
    Refusing(Refusal how, std::size_t limit) {
        refuseFrom = limit;
        budget = liveBytes + limit;
        refusal = how;
    }
    ~Refusing() { refusal = Refusal::none; }
    Refusing(const Refusing&) = delete;
    Refusing& operator=(const Refusing&) = delete;
};

TEST(AllocationFailure, RunReturnsToIdleWithTheParametersKept) {
    for (const Refusal how : {Refusal::badAlloc, Refusal::lengthError}) {
        SCOPED_TRACE(how == Refusal::badAlloc ? "bad_alloc" : "length_error");
        Rig rig;
        // 4 MB per coordinate array: past the memory rule's pretended
        // figure, refused by the allocator.
        rig.panel.fields[Control::PopSizeText] = "1000";
        rig.panel.fields[Control::DimensionText] = "1000";
        rig.panel.fields[Control::GloLocText] = "4";
        rig.choose(FunctionCode::griewank);
        rig.press(Control::cmdStart);
        ASSERT_TRUE(rig.panel.messages.empty());
        const auto fields = rig.panel.fields;
        const auto labels = rig.panel.labels;
        {
            Refusing refusing(how, 1'000'000);
            rig.press(Control::cmdSwarm);
        }

        hardening::expectRunAbandoned(
            rig,
            "The swarm of 1000 particles in 1000 dimensions needs 12.0 MB of memory, which the "
            "system could not provide; make Popu. Size or Dimension smaller.");
        EXPECT_EQ(rig.panel.fields, fields);
        EXPECT_EQ(rig.panel.labels, labels);
        EXPECT_EQ(rig.params.popSize, 1000);
        EXPECT_EQ(rig.params.gloLoc, 4);
        // Sizes that match the arrays: an empty swarm, not a half-built one.
        EXPECT_EQ(rig.swarm.popSize(), 0);
        EXPECT_EQ(rig.swarm.dimension(), 0);

        // Stop again changes nothing; the next Set Para. and Run work.
        rig.press(Control::cmdStop);
        EXPECT_EQ(snapshot(rig.flags), (FlagsSnapshot{1, 0, 0, 1}));
        rig.panel.fields[Control::MaxIterText] = "2";
        rig.press(Control::cmdStart);
        rig.press(Control::cmdSwarm);
        EXPECT_TRUE(rig.tick());
        EXPECT_TRUE(rig.tick());
        EXPECT_FALSE(rig.tick());
        EXPECT_EQ(rig.swarm.popSize(), 1000);
        EXPECT_EQ(rig.panel.messages.size(), 1U);
        EXPECT_EQ(rig.panel.label(Display::Label_gen), "2");
    }
}

TEST(AllocationFailure, AFailedSecondRunLeavesAnEmptySwarmNotAHalfBuiltOne) {
    Rig rig;
    ASSERT_TRUE(rig.finishLargeRun());
    ASSERT_EQ(rig.swarm.popSize(), 1000);

    // A larger swarm that fails must not leave its sizes over the old
    // arrays; and the old arrays go before the new ones are taken, so 8 MB
    // blocks are refused while 4 MB ones are still held.
    rig.panel.fields[Control::PopSizeText] = "2000";
    rig.press(Control::cmdStart);
    {
        Refusing refusing(Refusal::badAlloc, 5'000'000);
        rig.press(Control::cmdSwarm);
    }
    ASSERT_EQ(rig.panel.messages.size(), 1U);
    EXPECT_EQ(rig.swarm.popSize(), 0);
    EXPECT_EQ(rig.swarm.dimension(), 0);
}

TEST(AllocationFailure, ASecondRunGivesBackTheFirstSwarmBeforeTakingItsOwn) {
    Rig rig;
    ASSERT_TRUE(rig.finishLargeRun());
    const std::uint64_t first = swarmBytes(1000, 1000);

    // Room for the second swarm once the first has gone, not for both.
    rig.panel.fields[Control::PopSizeText] = "2000";
    rig.press(Control::cmdStart);
    const std::uint64_t second = swarmBytes(2000, 1000);
    {
        Refusing refusing(Refusal::overBudget, second - first + 1'000'000);
        rig.press(Control::cmdSwarm);
    }
    EXPECT_TRUE(rig.panel.messages.empty()) << rig.panel.messages.front();
    EXPECT_EQ(rig.swarm.popSize(), 2000);
}

// A Run whose swarm cannot be had, refused by the memory rule at Run or by
// the allocator in the scatter, leaves the last run's picture, history and
// recipe as they were, whether the scatter runs in place or on the engine's
// worker (where it ends after Run has returned).
TEST(AllocationFailure, ARunWithoutItsSwarmLeavesTheLastRunsPictureAndHistory) {
    struct Case {
        const char* name;
        bool onWorker;
        bool byTheRule;  // else by the allocator
    };
    const Case cases[] = {
        {"memory rule, in place", false, true},
        {"memory rule, on the worker", true, true},
        {"bad_alloc in the scatter, in place", false, false},
        {"bad_alloc in the scatter, on the worker", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobThread worker("corvane-test");
        Rig rig(c.onWorker ? &worker : nullptr);
        RunHistory history;
        rig.controller.keepHistory(&history);
        // The worker stops before the rig's records and the history go.
        struct StopsFirst {
            JobThread& worker;
            ~StopsFirst() { worker.stop(); }
        } const stopsFirst{worker};
        // What the window does with the worker's news, until it has none.
        const auto settle = [&] {
            while (c.onWorker) {
                worker.wait();
                rig.controller.onEngineDone();
                if (worker.done()) {
                    break;
                }
            }
        };
        rig.panel.fields[Control::MaxIterText] = "3";
        ASSERT_TRUE(rig.setParaAndRun());
        do {
            settle();
        } while (rig.tick());
        ASSERT_EQ(rig.panel.label(Display::Label_gen), "3");
        const std::vector<Rgb> backgrounds = rig.surface.backgrounds;
        const int presents = rig.surface.presents;
        const long dots = rig.surface.dots;
        const std::size_t generations = history.size();
        const std::uint64_t runs = history.runCount();

        rig.panel.fields[Control::PopSizeText] = "1000";
        rig.panel.fields[Control::DimensionText] = "1000";
        rig.press(Control::cmdStart);
        ASSERT_TRUE(rig.panel.messages.empty());
        if (c.byTheRule) {
            rig.availableMemory = 1'000'000;
            rig.press(Control::cmdSwarm);
            settle();
        } else {
            const Refusing refusing(Refusal::badAlloc, 1'000'000);
            rig.press(Control::cmdSwarm);
            settle();
        }

        ASSERT_EQ(rig.panel.messages.size(), 1U);
        EXPECT_FALSE(rig.panel.timerEnabled);
        EXPECT_TRUE(rig.surface.backgrounds == backgrounds) << "the plot was wiped";
        EXPECT_EQ(rig.surface.presents, presents);
        EXPECT_EQ(rig.surface.dots, dots);
        EXPECT_EQ(history.size(), generations);
        EXPECT_EQ(history.runCount(), runs);
        ASSERT_TRUE(rig.controller.lastRun().has_value());
        EXPECT_EQ(rig.controller.lastRun()->params.popSize, 40) << "the last run's recipe";
    }
}

}  // namespace
}  // namespace corvane
