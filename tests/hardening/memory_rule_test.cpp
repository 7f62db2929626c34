#include "control/memory_rule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/swarm_state.h"
#include "tests/hardening/abandoned_run.h"

namespace corvane {
namespace {

using Rig = ControllerRig;

constexpr std::uint64_t kGigabyte = 1'000'000'000;

TEST(MemoryRule, SetParaRefusesASwarmBeyondHalfTheAvailableMemory) {
    const std::uint64_t small = swarmBytes(40, 2);
    ASSERT_EQ(small, 1762U);
    const std::uint64_t largest = swarmBytes(32766, 32766);
    struct Case {
        const char* name;
        const char* popSize;
        const char* dimension;
        FunctionCode function;
        std::optional<std::uint64_t> available;
        std::string message;  // empty when accepted
    };
    const std::vector<Case> cases{
        {"exactly half of what is available", "40", "2", FunctionCode::sphere, 2 * small, ""},
        {"a byte more than half", "40", "2", FunctionCode::sphere, 2 * small - 1,
         "The swarm of 40 particles in 2 dimensions needs 1.8 kB of memory, more than half of "
         "the 3.5 kB the system has available; make Popu. Size or Dimension smaller."},
        {"the largest swarm on a desktop", "32766", "32766", FunctionCode::sphere, 8 * kGigabyte,
         "The swarm of 32766 particles in 32766 dimensions needs 12.9 GB of memory, more than "
         "half of the 8.0 GB the system has available; make Popu. Size or Dimension smaller."},
        {"the largest swarm with room for it", "32766", "32766", FunctionCode::sphere, 2 * largest,
         ""},
        // Run allocates two coordinates for Shaffer F6, whatever was typed.
        {"the typed dimension does not count for Shaffer F6", "32766", "32766",
         FunctionCode::schafferF6, 8 * kGigabyte, ""},
        {"an unknown figure leaves it to the allocation", "32766", "32766", FunctionCode::sphere,
         std::nullopt, ""},
        {"nothing available", "1", "2", FunctionCode::griewank, 0,
         "The swarm of 1 particles in 2 dimensions needs 46 bytes of memory, more than half of "
         "the 0 bytes the system has available; make Popu. Size or Dimension smaller."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.availableMemory = c.available;
        rig.params.outFile = "earlier.txt";
        rig.panel.fields[Control::PopSizeText] = c.popSize;
        rig.panel.fields[Control::DimensionText] = c.dimension;
        rig.choose(c.function);
        const auto enabledBefore = rig.panel.enabled;

        rig.press(Control::cmdStart);

        if (c.message.empty()) {
            EXPECT_TRUE(rig.panel.messages.empty()) << rig.panel.messages.front();
            EXPECT_TRUE(rig.panel.enabled.at(Control::cmdSwarm));
            continue;
        }
        ASSERT_EQ(rig.panel.messages.size(), 1U);
        EXPECT_EQ(rig.panel.messages.front(), c.message);
        EXPECT_EQ(rig.panel.focus, Control::PopSizeText);
        EXPECT_EQ(rig.params.outFile, "earlier.txt") << "nothing is stored";
        EXPECT_EQ(rig.params.popSize, 0);
        EXPECT_EQ(snapshot(rig.flags), (FlagsSnapshot{0, 0, 0, 0}));
        EXPECT_EQ(rig.panel.enabled, enabledBefore);
    }
}

TEST(MemoryRule, ComesAfterEveryOtherRangeAndAsksAgainEachTime) {
    Rig rig;
    rig.availableMemory = kGigabyte;
    rig.panel.fields[Control::PopSizeText] = "32766";
    rig.panel.fields[Control::DimensionText] = "32766";
    rig.panel.fields[Control::GloLocText] = "-1";
    rig.choose(FunctionCode::sphere);

    rig.press(Control::cmdStart);
    ASSERT_EQ(rig.panel.messages.size(), 1U);
    EXPECT_EQ(rig.panel.messages.back().rfind("Glo/Loc needs ", 0), 0U)
        << rig.panel.messages.back();
    EXPECT_EQ(rig.panel.focus, Control::GloLocText);

    rig.panel.fields[Control::GloLocText] = "0";
    rig.press(Control::cmdStart);
    ASSERT_EQ(rig.panel.messages.size(), 2U);
    EXPECT_EQ(rig.panel.messages.back().rfind("The swarm of 32766 particles", 0), 0U);

    // Memory freed elsewhere since: the same parameters now pass.
    rig.availableMemory = 32 * kGigabyte;
    rig.press(Control::cmdStart);
    EXPECT_EQ(rig.panel.messages.size(), 2U);
    EXPECT_TRUE(rig.panel.enabled.at(Control::cmdSwarm));
    EXPECT_EQ(rig.params.popSize, 32766);
}

// The last run's arrays are resident, so the system no longer counts them
// as available; Run gives them back before it takes the new ones.
TEST(MemoryRule, CountsTheLastRunsSwarmAsAvailable) {
    Rig rig;
    ASSERT_TRUE(rig.finishLargeRun());
    const std::uint64_t held = swarmBytes(1000, 1000);
    rig.availableMemory = held;

    rig.press(Control::cmdStart);
    EXPECT_TRUE(rig.panel.messages.empty()) << "the same swarm again fits in its own place";

    rig.press(Control::cmdStop);
    rig.panel.fields[Control::PopSizeText] = "2000";
    rig.press(Control::cmdStart);
    ASSERT_EQ(rig.panel.messages.size(), 1U);
    EXPECT_EQ(rig.panel.messages.front(),
              "The swarm of 2000 particles in 1000 dimensions needs 24.0 MB of memory, more than "
              "half of the 24.0 MB the system has available; make Popu. Size or Dimension "
              "smaller.");
}

// Other programs can take memory between Set Para. and Run, and with
// overcommit the allocation would not fail: the system would kill Corvane
// later. So Run asks again, and refuses as Set Para. would.
TEST(MemoryRule, RunAsksAgainAndReturnsToIdleWhenTheSwarmNoLongerFits) {
    Rig rig;
    rig.panel.fields[Control::PopSizeText] = "1000";
    rig.panel.fields[Control::DimensionText] = "1000";
    rig.panel.fields[Control::MaxIterText] = "1";
    rig.choose(FunctionCode::sphere);
    rig.availableMemory = kGigabyte;
    rig.press(Control::cmdStart);
    ASSERT_TRUE(rig.panel.messages.empty());
    const auto fields = rig.panel.fields;

    rig.availableMemory = 20'000'000;
    rig.press(Control::cmdSwarm);

    hardening::expectRunAbandoned(
        rig,
        "The swarm of 1000 particles in 1000 dimensions needs 12.0 MB of memory, more than half "
        "of the 20.0 MB the system has available; make Popu. Size or Dimension smaller.");
    EXPECT_EQ(rig.swarm.popSize(), 0) << "nothing allocated";
    EXPECT_EQ(rig.panel.fields, fields);

    // The last run's swarm counts as free at Run too: once this run has
    // its 12 MB, the same swarm again fits beside 12 MB more.
    rig.availableMemory = kGigabyte;
    rig.press(Control::cmdStart);
    rig.press(Control::cmdSwarm);
    ASSERT_TRUE(rig.tick());
    rig.press(Control::cmdStart);
    rig.availableMemory = swarmBytes(1000, 1000);
    rig.press(Control::cmdSwarm);
    EXPECT_EQ(rig.panel.messages.size(), 1U) << rig.panel.messages.back();
    EXPECT_TRUE(rig.panel.timerEnabled);
}

TEST(MemoryRule, ReadsMemAvailableInKibibytes) {
    const std::string typical =
        "MemTotal:       24576000 kB\n"
        "MemFree:        20000000 kB\n"
        "MemAvailable:   22000000 kB\n"
        "Buffers:          100000 kB\n";
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::uint64_t> bytes;
    };
    const std::vector<Case> cases{
        {"a typical file", typical, std::uint64_t{22000000} * 1024},
        {"the last line without its end", "MemFree: 1 kB\nMemAvailable: 2 kB", 2048},
        {"a kernel without the figure", "MemTotal: 1 kB\nMemFree: 1 kB\n", std::nullopt},
        {"a similar key", "XMemAvailable: 5 kB\n", std::nullopt},
        {"no number", "MemAvailable: kB\n", std::nullopt},
        {"another unit", "MemAvailable: 5 MB\n", std::nullopt},
        {"beyond 64 bits in bytes", "MemAvailable: 18446744073709551615 kB\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseMemAvailable(c.text), c.bytes) << c.name;
    }

    if (!std::filesystem::exists("/proc/meminfo")) {
        GTEST_SKIP() << "no /proc/meminfo here";
    }
    const auto real = systemAvailableMemory();
    ASSERT_TRUE(real.has_value());
    EXPECT_GT(*real, 0U);
}

TEST(MemoryRule, SizesReadInTheLargestUnitThatShowsAWholeOne) {
    const std::vector<std::pair<std::uint64_t, std::string>> cases{
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1'000, "1.0 kB"},
        {1'922, "1.9 kB"},
        {999'949, "999.9 kB"},
        {999'950, "1.0 MB"},
        {512'300'000, "512.3 MB"},
        {999'949'999, "999.9 MB"},
        {999'950'000, "1.0 GB"},
        {swarmBytes(32766, 32766), "12.9 GB"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(sizeText(bytes), text) << bytes;
    }
}

}  // namespace
}  // namespace corvane
