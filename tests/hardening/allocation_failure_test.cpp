// Run when the swarm cannot be allocated after all, through the real
// initialisation: this binary's global operator new refuses large blocks on
// request, as an exhausted system would, without exhausting this one.

#include <malloc.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/swarm_state.h"
#include "tests/hardening/abandoned_run.h"

namespace {

enum class Refusal { none, badAlloc, lengthError, overBudget };

// Read by operator new; set only by the test thread.
Refusal refusal = Refusal::none;
std::size_t refuseFrom = 0;  // badAlloc, lengthError: blocks this large
std::size_t budget = 0;      // overBudget: live bytes may not pass it
std::size_t liveBytes = 0;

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

}  // namespace
}  // namespace corvane
