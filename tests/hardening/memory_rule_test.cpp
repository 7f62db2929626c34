/*
 * Checks the rule that refuses a swarm needing more than half of the memory available to it, and
 * the code that finds that figure. The controller tests type parameters into a panel, set the
 * available amounts, press Set Para. and Run, and compare the messages, the stored parameters and
 * the button states. The reader tests lay out text files under a scratch folder and compare the
 * room computed from them, or enter a group of the running kernel from a child process. Many
 * figures sit exactly on a limit, so a change in rounding or in the comparison shows up here.
 */
#include "control/memory_rule.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "control/memory_group.h"
#include "engine/benchmarks.h"
#include "engine/swarm_state.h"
#include "tests/hardening/abandoned_run.h"
#include "tests/support/child_process.h"
#include "tests/support/controller_rig.h"
#include "tests/support/fixed_formats.h"
#include "tests/support/fixed_seed_random.h"
#include "tests/support/recording_panel.h"
#include "tests/support/scratch_dir.h"

namespace corvane {
namespace {

using Rig = ControllerRig;

// Decimal, as the messages count: 8 * kGigabyte reads "8.0 GB" in them.
constexpr std::uint64_t kGigabyte = 1'000'000'000;

// Here cmdStart is the Set Para. button and cmdSwarm is Run. Each case types a size, sets what the
// system reports and presses Set Para. once; a refusal must give the full message and leave the
// stored parameters, the flags and the buttons as they were.
TEST(MemoryRule, SetParaRefusesASwarmBeyondHalfTheAvailableMemory) {
    const std::uint64_t small = swarmBytes(40, 2);
    // The limits and texts below hang on this count: 1762 bytes read "1.8 kB", and 2 * 1762 - 1 =
    // 3523 read "3.5 kB". If the arrays of a swarm change, this stops the test before the cases
    // fail in less obvious ways.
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
    // The comparison is strict: with 3524 bytes available, half is 1762 and the swarm passes; with
    // 3523, half is 1761.5 and it is refused. A missing figure and a figure of zero are different
    // things: the first refuses nothing, the second refuses even one particle.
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
        // A new rig for each case, so no message, stored value or swarm carries over from the case
        // before.
        Rig rig;
        rig.availableMemory = c.available;
        // A value the form does not hold, set before the press: if it is still there afterwards,
        // the refusal came before anything was stored.
        rig.params.outFile = "earlier.txt";
        rig.panel.fields[Control::PopSizeText] = c.popSize;
        rig.panel.fields[Control::DimensionText] = c.dimension;
        rig.choose(c.function);
        const auto enabledBefore = rig.panel.enabled;

        rig.press(Control::cmdStart);

        if (c.message.empty()) {
            // The streamed front() is evaluated only when the check fails, that is, when there is
            // a message to show, so it is not called on an empty list.
            EXPECT_TRUE(rig.panel.messages.empty()) << rig.panel.messages.front();
            EXPECT_TRUE(rig.panel.enabled.at(Control::cmdSwarm));
            continue;
        }
        // ASSERT rather than EXPECT, because front() on an empty list is undefined.
        ASSERT_EQ(rig.panel.messages.size(), 1U);
        EXPECT_EQ(rig.panel.messages.front(), c.message);
        // The cursor goes to the population field, the first of the two the message names.
        EXPECT_EQ(rig.panel.focus, Control::PopSizeText);
        EXPECT_EQ(rig.params.outFile, "earlier.txt") << "nothing is stored";
        EXPECT_EQ(rig.params.popSize, 0);
        EXPECT_EQ(snapshot(rig.flags), (FlagsSnapshot{0, 0, 0, 0}));
        EXPECT_EQ(rig.panel.enabled, enabledBefore);
    }
}

// One rig takes three presses, and the messages pile up in it: each refusal adds one, and a press
// that passes leaves the count as it was.
TEST(MemoryRule, ComesAfterEveryOtherRangeAndAsksAgainEachTime) {
    Rig rig;
    rig.availableMemory = kGigabyte;
    rig.panel.fields[Control::PopSizeText] = "32766";
    rig.panel.fields[Control::DimensionText] = "32766";
    // Both the range of this field and the memory rule are broken at the first press. Only the
    // range error may appear, since memory is asked about last.
    rig.panel.fields[Control::GloLocText] = "-1";
    rig.choose(FunctionCode::sphere);

    rig.press(Control::cmdStart);
    ASSERT_EQ(rig.panel.messages.size(), 1U);
    // rfind with position 0 can match only at the start of the text, so this asks whether the
    // message begins with these words.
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
    // Leaves the rig with a finished run whose arrays, 1000 particles in 1000 dimensions as the
    // figures below take it, are still allocated.
    ASSERT_TRUE(rig.finishLargeRun());
    const std::uint64_t held = swarmBytes(1000, 1000);
    // The system reports room for one such swarm, and the held one is added: held + held, half of
    // which is exactly the swarm asked for. Without the addition half would be held / 2 and the
    // press would be refused.
    rig.availableMemory = held;

    rig.press(Control::cmdStart);
    EXPECT_TRUE(rig.panel.messages.empty()) << "the same swarm again fits in its own place";

    // After an accepted Set Para. the test presses Stop before it sets new parameters; after a
    // refusal or a finished run it presses Set Para. again directly. Stop does not give the arrays
    // back: the message below still counts 24.0 MB, twice what is held.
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
    // With a single iteration the first tick finishes a run, which the second half of this test
    // relies on.
    rig.panel.fields[Control::MaxIterText] = "1";
    rig.choose(FunctionCode::sphere);
    rig.availableMemory = kGigabyte;
    rig.press(Control::cmdStart);
    ASSERT_TRUE(rig.panel.messages.empty());
    const auto fields = rig.panel.fields;

    // Half of this is 10 MB, less than the 12.0 MB that passed Set Para. when 1 GB was available.
    rig.availableMemory = 20'000'000;
    rig.press(Control::cmdSwarm);

    hardening::expectRunAbandoned(
        rig,
        "The swarm of 1000 particles in 1000 dimensions needs 12.0 MB of memory, more than half "
        "of the 20.0 MB the system has available; make Popu. Size or Dimension smaller.");
    EXPECT_EQ(rig.swarm.popSize(), 0) << "nothing allocated";
    // The typed parameters must survive the refusal, so that the user can change one and try
    // again.
    EXPECT_EQ(rig.panel.fields, fields);

    // The last run's swarm counts as free at Run too: once this run has
    // its 12 MB, the same swarm again fits beside 12 MB more.
    rig.availableMemory = kGigabyte;
    rig.press(Control::cmdStart);
    rig.press(Control::cmdSwarm);
    ASSERT_TRUE(rig.tick());
    // Set Para. passes here while 1 GB is still available, and the figure drops only afterwards.
    // So the check that meets the exact limit, held + held against a need of held, is the one made
    // by Run.
    rig.press(Control::cmdStart);
    rig.availableMemory = swarmBytes(1000, 1000);
    rig.press(Control::cmdSwarm);
    // The one message is the refusal from the first half; the second Run must add none.
    EXPECT_EQ(rig.panel.messages.size(), 1U) << rig.panel.messages.back();
    EXPECT_TRUE(rig.panel.timerEnabled);
}

// In a container or a slice with MemoryMax the group's limit is what kills
// the program, whatever the machine has free: the tighter of the two
// counts, and the message says which it was.
TEST(MemoryRule, CountsTheTighterOfTheSystemAndTheControlGroup) {
    // No size is typed in this test: the rig's own fields stand, which the expected messages show
    // to be 40 particles in 2 dimensions.
    const std::uint64_t small = swarmBytes(40, 2);
    const std::string head = "The swarm of 40 particles in 2 dimensions needs 1.8 kB of memory, ";
    const std::string tail = "; make Popu. Size or Dimension smaller.";
    struct Case {
        const char* name;
        std::optional<std::uint64_t> system;
        std::optional<std::uint64_t> group;
        std::string message;  // empty when accepted
    };
    // The first part of the message stays the same, and only the source of the figure changes with
    // the tighter side. A group's figure is used even when the system gives none, and at equal
    // figures the system is named. The group needs the same factor of two: 3524 bytes pass and
    // 3523 do not.
    const std::vector<Case> cases{
        {"the group leaves less", 8 * kGigabyte, 2 * small - 1,
         head +
             "more than half of the 3.5 kB left under the memory limit of Corvane's control "
             "group" +
             tail},
        {"the group leaves just enough", 8 * kGigabyte, 2 * small, ""},
        {"the system has less", 2 * small - 1, 8 * kGigabyte,
         head + "more than half of the 3.5 kB the system has available" + tail},
        {"a tie is the system's", 2 * small - 1, 2 * small - 1,
         head + "more than half of the 3.5 kB the system has available" + tail},
        {"no system figure, only the group's", std::nullopt, 2 * small - 1,
         head +
             "more than half of the 3.5 kB left under the memory limit of Corvane's control "
             "group" +
             tail},
        {"a group with nothing left", 8 * kGigabyte, 0,
         head +
             "more than half of the 0 bytes left under the memory limit of Corvane's control "
             "group" +
             tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.availableMemory = c.system;
        rig.groupRoom = c.group;
        rig.choose(FunctionCode::sphere);
        rig.press(Control::cmdStart);
        if (c.message.empty()) {
            EXPECT_TRUE(rig.panel.messages.empty()) << rig.panel.messages.front();
            continue;
        }
        ASSERT_EQ(rig.panel.messages.size(), 1U);
        EXPECT_EQ(rig.panel.messages.front(), c.message);
    }
}

// A made-up system under a folder: proc/meminfo, proc/self/cgroup,
// proc/self/mountinfo and the group folders the mounts show.
struct FakeSystem {
    using File = std::pair<std::string, std::string>;  // path under the root, text

    // The member dir is built before this body runs, so write already has a folder to put the
    // files in.
    explicit FakeSystem(const std::vector<File>& files) {
        for (const File& file : files) {
            write(file);
        }
    }
    // Paths must not start with a slash: joining an absolute path would replace the root and reach
    // the real system. Writing a path a second time replaces its text, which is how a test changes
    // a group's usage while a controller is reading it.
    void write(const File& file) const {
        const std::filesystem::path path = dir.path() / file.first;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << file.second;
    }
    const std::filesystem::path& root() const { return dir.path(); }

    ScratchDir dir{"corvane-fake-system-"};
};

constexpr const char* kMeminfo = "proc/meminfo";
constexpr const char* kCgroup = "proc/self/cgroup";
constexpr const char* kMountinfo = "proc/self/mountinfo";
// 16.384 GB available to the system.
constexpr const char* kMachine = "MemTotal: 32000000 kB\nMemAvailable: 16000000 kB\n";
// The 64-bit operand comes first because the product, 16384000000, does not fit in a 32-bit int.
constexpr std::uint64_t kMachineBytes = std::uint64_t{16000000} * 1024;
// The fourth field is the folder of the group tree that the mount shows, and the fifth is where it
// is mounted; the type follows the lone dash. Here the whole tree is shown, so the group /a is
// found at /sys/fs/cgroup/a.
constexpr const char* kUnifiedMount =
    "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 "
    "rw,nsdelegate,memory_recursiveprot\n";
// Debian's hybrid layout: v1 controllers beside an unified tree that holds none.
constexpr const char* kHybridMounts =
    "25 24 0:22 / /sys/fs/cgroup ro,nosuid,nodev,noexec shared:8 - tmpfs tmpfs ro,mode=755\n"
    "26 25 0:23 / /sys/fs/cgroup/unified rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 "
    "cgroup2 rw\n"
    "31 25 0:28 / /sys/fs/cgroup/memory rw,nosuid,nodev,noexec,relatime shared:14 - cgroup "
    "cgroup rw,memory\n"
    "32 25 0:29 / /sys/fs/cgroup/cpu,cpuacct rw,nosuid,nodev,noexec,relatime shared:15 - cgroup "
    "cgroup rw,cpu,cpuacct\n";
// The figure v1 reports for a group without a limit: 2^63 - 4096, the largest whole number of
// 4096-byte pages in a signed 64-bit count. It has to be read as no limit, as "max" is in v2.
constexpr const char* kV1Unlimited = "9223372036854771712\n";

// Each case is a complete set of files, from which the reader must find the mount, turn the
// program's group into a folder, take limit minus usage at that folder and at those above it, and
// keep the least, the system's own figure included.
TEST(MemoryRule, ReadsTheTightestLimitOfTheProgramsControlGroups) {
    using Files = std::vector<std::pair<std::string, std::string>>;
    const std::string app = "sys/fs/cgroup/user.slice/app.scope/";
    const std::string slice = "sys/fs/cgroup/user.slice/";
    const std::string v1 = "sys/fs/cgroup/memory/";
    const MemoryRoom machine{kMachineBytes, MemoryLimit::system};
    const auto group = [](std::uint64_t bytes) { return MemoryRoom{bytes, MemoryLimit::group}; };
    struct Case {
        const char* name;
        Files files;
        // Empty when neither the system nor a group gives a figure.
        std::optional<MemoryRoom> room;
    };
    // Usage counts without the inactive file cache: in the first case 1073741824 - 104857600 =
    // 968884224 are used, and 2147483648 less that leaves 1178599424. The subtraction stops at
    // zero in both directions: usage of 200 under a limit of 100 leaves 0, and a cache of 300
    // against usage of 200 leaves the whole 5000. When the mount shows only part of the tree, that
    // part is taken off the group's path, so /docker/abc shown at /sys/fs/cgroup is that folder
    // itself. For v1 the cache is total_inactive_file (4096), not inactive_file (1). Mount paths
    // have octal escapes: \040 is a space, \134 a backslash.
    const std::vector<Case> cases{
        {"v2: the group's own limit, less its usage, its dropped file cache counted free",
         {{kMeminfo, kMachine},
          {kCgroup, "0::/user.slice/app.scope\n"},
          {kMountinfo, kUnifiedMount},
          {app + "memory.max", "2147483648\n"},
          {app + "memory.current", "1073741824\n"},
          {app + "memory.stat", "anon 900000000\ninactive_file 104857600\nactive_file 5\n"},
          {slice + "memory.max", "max\n"},
          {slice + "memory.current", "5000000000\n"}},
         group(2147483648 - (1073741824 - 104857600))},
        {"v2: a parent's tighter limit binds the group below it",
         {{kMeminfo, kMachine},
          {kCgroup, "0::/user.slice/app.scope\n"},
          {kMountinfo, kUnifiedMount},
          {app + "memory.max", "max\n"},
          {app + "memory.current", "1000\n"},
          {slice + "memory.max", "1500000000\n"},
          {slice + "memory.current", "1400000000\n"}},
         group(100000000)},
        {"v2: no limit anywhere",
         {{kMeminfo, kMachine},
          {kCgroup, "0::/user.slice/app.scope\n"},
          {kMountinfo, kUnifiedMount},
          {app + "memory.max", "max\n"},
          {app + "memory.current", "1000\n"},
          {slice + "memory.max", "max\n"}},
         machine},
        {"v2: a limit beyond what the system has",
         {{kMeminfo, kMachine},
          {kCgroup, "0::/user.slice/app.scope\n"},
          {kMountinfo, kUnifiedMount},
          {app + "memory.max", "1000000000000\n"},
          {app + "memory.current", "0\n"}},
         machine},
        {"v2: usage past the limit leaves nothing",
         {{kMeminfo, kMachine},
          {kCgroup, "0::/a\n"},
          {kMountinfo, kUnifiedMount},
          {"sys/fs/cgroup/a/memory.max", "100\n"},
          {"sys/fs/cgroup/a/memory.current", "200\n"}},
         group(0)},
        {"v2: more cache than usage leaves the whole limit",
         {{kMeminfo, kMachine},
          {kCgroup, "0::/a\n"},
          {kMountinfo, kUnifiedMount},
          {"sys/fs/cgroup/a/memory.max", "5000\n"},
          {"sys/fs/cgroup/a/memory.current", "200\n"},
          {"sys/fs/cgroup/a/memory.stat", "inactive_file 300\n"}},
         group(5000)},
        {"v2 in a container's namespace: the group is the mount's top",
         {{kMeminfo, kMachine},
          {kCgroup, "0::/\n"},
          {kMountinfo, kUnifiedMount},
          {"sys/fs/cgroup/memory.max", "536870912\n"},
          {"sys/fs/cgroup/memory.current", "268435456\n"}},
         group(268435456)},
        {"v2 mounted from the group's own folder, without a namespace",
         {{kMeminfo, kMachine},
          {kCgroup, "0::/docker/abc\n"},
          {kMountinfo, "40 30 0:26 /docker/abc /sys/fs/cgroup rw,relatime - cgroup2 cgroup2 rw\n"},
          {"sys/fs/cgroup/memory.max", "300000000\n"},
          {"sys/fs/cgroup/memory.current", "100000000\n"}},
         group(200000000)},
        {"v2 without mountinfo: the usual mount",
         {{kMeminfo, kMachine},
          {kCgroup, "0::/a\n"},
          {"sys/fs/cgroup/a/memory.max", "4000\n"},
          {"sys/fs/cgroup/a/memory.current", "1000\n"}},
         group(3000)},
        {"v2 mounted where the path has a space",
         {{kMeminfo, kMachine},
          {kCgroup, "0::/a\n"},
          {kMountinfo, "30 23 0:26 / /mnt/cg\\040two rw - cgroup2 none rw\n"},
          {"mnt/cg two/a/memory.max", "4000\n"},
          {"mnt/cg two/a/memory.current", "1000\n"}},
         group(3000)},
        {"v2 mounted where the path ends in an escaped space",
         {{kMeminfo, kMachine},
          {kCgroup, "0::/a\n"},
          {kMountinfo, "30 23 0:26 / /mnt/cg\\040 rw - cgroup2 none rw\n"},
          {"mnt/cg /a/memory.max", "4000\n"},
          {"mnt/cg /a/memory.current", "1000\n"}},
         group(3000)},
        {"v1 mounted where the path ends in an escaped backslash",
         {{kMeminfo, kMachine},
          {kCgroup, "4:memory:/a\n"},
          {kMountinfo, "31 25 0:28 / /mnt/mem\\134 rw - cgroup cgroup rw,memory\n"},
          {"mnt/mem\\/a/memory.limit_in_bytes", "8000\n"},
          {"mnt/mem\\/a/memory.usage_in_bytes", "1000\n"}},
         group(7000)},
        {"v2 whose mount shows a folder ending in an escaped space",
         {{kMeminfo, kMachine},
          {kCgroup, "0::/docker/my box /app\n"},
          {kMountinfo,
           "40 30 0:26 /docker/my\\040box\\040 /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"},
          {"sys/fs/cgroup/app/memory.max", "5000\n"},
          {"sys/fs/cgroup/app/memory.current", "1000\n"}},
         group(4000)},
        {"v1 beside an unified tree without the memory controller",
         {{kMeminfo, kMachine},
          {kCgroup, "5:cpu,cpuacct:/\n4:memory:/process_api/x\n1:name=systemd:/\n0::/\n"},
          {kMountinfo, kHybridMounts},
          {v1 + "process_api/x/memory.limit_in_bytes", "209715200\n"},
          {v1 + "process_api/x/memory.usage_in_bytes", "10485760\n"},
          {v1 + "process_api/x/memory.stat", "inactive_file 1\ntotal_inactive_file 4096\n"},
          {v1 + "process_api/memory.limit_in_bytes", kV1Unlimited},
          {v1 + "process_api/memory.usage_in_bytes", "9000000000\n"},
          {v1 + "memory.limit_in_bytes", kV1Unlimited},
          {v1 + "memory.usage_in_bytes", "9000000000\n"}},
         group(209715200 - (10485760 - 4096))},
        {"v1 with a parent's limit and the controllers mounted together",
         {{kMeminfo, kMachine},
          {kCgroup, "3:cpu,memory:/a/b\n"},
          {kMountinfo, "31 25 0:28 / /sys/fs/cgroup/cpu,memory rw - cgroup cgroup rw,cpu,memory\n"},
          {"sys/fs/cgroup/cpu,memory/a/b/memory.limit_in_bytes", kV1Unlimited},
          {"sys/fs/cgroup/cpu,memory/a/b/memory.usage_in_bytes", "100\n"},
          {"sys/fs/cgroup/cpu,memory/a/memory.limit_in_bytes", "1000000\n"},
          {"sys/fs/cgroup/cpu,memory/a/memory.usage_in_bytes", "400000\n"}},
         group(600000)},
        {"v1 without a limit",
         {{kMeminfo, kMachine},
          {kCgroup, "4:memory:/process_api/x\n0::/\n"},
          {kMountinfo, kHybridMounts},
          {v1 + "process_api/x/memory.limit_in_bytes", kV1Unlimited},
          {v1 + "process_api/x/memory.usage_in_bytes", "10485760\n"},
          {v1 + "memory.limit_in_bytes", kV1Unlimited}},
         machine},
        {"v1's largest count is no limit, even with no figure from the system",
         {{kCgroup, "4:memory:/process_api/x\n"},
          {kMountinfo, kHybridMounts},
          {v1 + "process_api/x/memory.limit_in_bytes", kV1Unlimited},
          {v1 + "process_api/x/memory.usage_in_bytes", "10485760\n"}},
         std::nullopt},
        {"no control groups at all", {{kMeminfo, kMachine}}, machine},
        {"neither figure", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeSystem system(c.files);
        const std::optional<MemoryRoom> room = memoryRoomUnder(system.root());
        // Ends the test on a mismatch, because the comparisons below read c.room whenever room has
        // a value.
        ASSERT_EQ(room.has_value(), c.room.has_value());
        if (room) {
            EXPECT_EQ(room->bytes, c.room->bytes);
            EXPECT_EQ(room->limit, c.room->limit);
        }
    }
}

// The controller reads the files as the program does, and the last run's
// swarm counts as free in the group as it does in the system: its pages
// are charged to the group, which gets them back when Run replaces it.
TEST(MemoryRule, SetParaAndRunCountTheGroupsRoomWithTheLastRunsSwarm) {
    // The limit is 100 swarms, so a usage of 99 leaves room for one and a usage of 90 for ten. The
    // machine's 16.384 GB are far above either, so the group is the side that counts.
    const std::uint64_t held = swarmBytes(1000, 1000);
    const auto usage = [](std::uint64_t bytes) {
        return std::pair<std::string, std::string>{"sys/fs/cgroup/memory.current",
                                                   std::to_string(bytes) + "\n"};
    };
    FakeSystem system({{kMeminfo, kMachine},
                       {kCgroup, "0::/\n"},
                       {kMountinfo, kUnifiedMount},
                       {"sys/fs/cgroup/memory.max", std::to_string(100 * held) + "\n"},
                       usage(99 * held)});
    // The controller is put together by hand, because its memory figure has to come from the files
    // of the fake system at each question and not from a number the test sets. It works on these
    // params, swarm and flags themselves, as the checks on swarm below show, so they are declared
    // before it and outlive it.
    fakes::RecordingPanel panel("results.txt");
    SwarmParams params;
    Swarm swarm;
    RunFlags flags;
    FixedSeedRandom random{1};
    CountingSurface surface;
    SwarmPlot plot{surface};
    FixedFormats formats;
    JobsInPlace jobs;
    RunController controller(panel, RunRecords{params, swarm, flags}, random, plot, formats, jobs,
                             [&system] { return memoryRoomUnder(system.root()); });
    controller.onLoad();
    params.funType = static_cast<std::int16_t>(FunctionCode::sphere);
    panel.fields[Control::PopSizeText] = "1000";
    panel.fields[Control::DimensionText] = "1000";
    panel.fields[Control::MaxIterText] = "1";
    // Keeps the results of the run inside the scratch folder.
    panel.fields[Control::OutFileText] = (system.root() / "results.txt").string();

    // One swarm's room and nothing held yet: half of 12.0 MB is too little for 12.0 MB.
    controller.onSetPara();
    ASSERT_EQ(panel.messages.size(), 1U);
    EXPECT_EQ(panel.messages.back(),
              "The swarm of 1000 particles in 1000 dimensions needs 12.0 MB of memory, more than "
              "half of the 12.0 MB left under the memory limit of Corvane's control group; make "
              "Popu. Size or Dimension smaller.");

    // Room for it, and a run that holds its arrays in the group from then on.
    system.write(usage(90 * held));
    controller.onSetPara();
    controller.onRun();
    controller.onTick();
    ASSERT_EQ(panel.messages.size(), 1U) << panel.messages.back();
    ASSERT_EQ(swarm.popSize(), 1000);
    // Back to room for one swarm, the same figure that was refused at first. Now the arrays of the
    // finished run are added to it, which makes two and lets the same size pass.
    system.write(usage(99 * held));
    controller.onSetPara();
    EXPECT_EQ(panel.messages.size(), 1U) << "the same swarm again fits in its own place";

    controller.onStop();
    // Twice the particles need about 24 MB, while the room with the held swarm is still 24.0 MB,
    // so half of it is too little.
    panel.fields[Control::PopSizeText] = "2000";
    controller.onSetPara();
    ASSERT_EQ(panel.messages.size(), 2U);
    EXPECT_EQ(panel.messages.back(),
              "The swarm of 2000 particles in 1000 dimensions needs 24.0 MB of memory, more than "
              "half of the 24.0 MB left under the memory limit of Corvane's control group; make "
              "Popu. Size or Dimension smaller.");
}

// A memory group of the test's own with a limit, made beside or under the
// program's own where the system lets the test (root, a writable cgroup
// tree, the memory controller there); removed with the processes gone.
class RealMemoryGroup {
public:
    // Tries the program's groups in turn and keeps the first in which a folder can be made and
    // limited. whyNot must come in empty and keeps the reason of the last failure; it can hold
    // text even when a later group worked, so ask made() and not the text.
    RealMemoryGroup(std::uint64_t limit, std::string& whyNot) {
        for (const MemoryGroup& group : memoryGroups("/")) {
            if (make(group, limit, whyNot)) {
                return;
            }
        }
        if (whyNot.empty()) {
            whyNot = "the program is in no memory group";
        }
    }
    // The kernel does not remove a group that still has processes in it, so the child has to be
    // gone by now.
    ~RealMemoryGroup() {
        if (!folder_.empty()) {
            ::rmdir(folder_.c_str());
        }
    }
    // The folder has one owner; a copy would remove it a second time, or while the other still
    // uses it.
    RealMemoryGroup(const RealMemoryGroup&) = delete;
    RealMemoryGroup& operator=(const RealMemoryGroup&) = delete;

    bool made() const { return !folder_.empty(); }
    // Moves the calling process into the group.
    bool enter() const {
        // The process id is taken at the call, so in a child process it names the child and leaves
        // the test program where it is.
        return writeNumber(folder_ / "cgroup.procs", static_cast<std::uint64_t>(::getpid()));
    }

private:
    // The kernel answers a control file's write when it is flushed.
    static bool writeNumber(const std::filesystem::path& file, std::uint64_t number) {
        std::ofstream out(file);
        out << number << '\n';
        // Closed by hand so that the flush comes before the result is read; left to the
        // destructor, a write the kernel turned down would go unnoticed.
        out.close();
        return !out.fail();
    }

    // Makes one folder and sets its limit, or leaves nothing behind and says why. At the top of a
    // v2 mount there is no parent inside the tree, so the new group goes below it; under v1 it
    // goes below the program's own group.
    bool make(const MemoryGroup& group, std::uint64_t limit, std::string& whyNot) {
        const bool v2 = group.version == GroupVersion::v2;
        // v2 keeps processes out of a group whose children have
        // controllers, so the new group goes beside the program's own.
        const std::filesystem::path parent =
            v2 && group.folder != group.mountPoint ? group.folder.parent_path() : group.folder;
        // A v2 group has memory files only if its parent passes the memory controller on, so
        // without this the limit could not be written.
        if (v2 && readFile(parent / "cgroup.subtree_control").find("memory") == std::string::npos) {
            whyNot = "the memory controller is not on below " + parent.string();
            return false;
        }
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        const std::filesystem::path folder =
            parent / ("corvane-memory-rule-" + std::to_string(::getpid()));
        if (::mkdir(folder.c_str(), 0755) != 0) {
            whyNot = "cannot make " + folder.string() + ": " + std::strerror(errno);
            return false;
        }
        const char* limitFile = v2 ? "memory.max" : "memory.limit_in_bytes";
        if (!writeNumber(folder / limitFile, limit)) {
            whyNot = "cannot set " + (folder / limitFile).string();
            ::rmdir(folder.c_str());
            return false;
        }
        // Set last, once the limit is in place: until then the folder counts as not made, and the
        // destructor leaves it alone.
        folder_ = folder;
        return true;
    }

    std::filesystem::path folder_;
};

// The rule in a real group, with the kernel's own figures: a child process
// moved into a group of 256 MiB sees the group's limit, not the machine's,
// sees the memory it touches go from the room, and Set Para.'s rule
// refuses a swarm that would fit the machine but not the group.
TEST(MemoryRule, SeesTheLimitOfARealMemoryGroup) {
    constexpr std::uint64_t kMebibyte = std::uint64_t{1024} * 1024;
    constexpr std::uint64_t kLimit = 256 * kMebibyte;
    constexpr std::uint64_t kTouched = 64 * kMebibyte;
    std::string whyNot;
    const RealMemoryGroup group(kLimit, whyNot);
    if (!group.made()) {
        GTEST_SKIP() << "no memory group of the test's own: " << whyNot;
    }
    const auto system = systemAvailableMemory();
    // With 1 GiB available the group's 256 MiB is clearly the tighter figure, and the 168 MB swarm
    // below would pass on the machine alone, so a refusal can only come from the group.
    if (!system || *system < 4 * kLimit) {
        GTEST_SKIP() << "the system itself has too little memory available";
    }
    // The checks in the child gather their faults as text, because a failed EXPECT there would be
    // recorded only in the child's own process. No text means that everything held.
    const ChildOutcome outcome = runInChild(
        [&group] {
            if (!group.enter()) {
                return std::string("could not enter the group");
            }
            std::ostringstream faults;
            const std::optional<MemoryRoom> before = memoryRoomNow();
            // The room may lie between 224 and 256 MiB, which allows up to 32 MiB for what else is
            // charged to the group.
            if (!before || before->limit != MemoryLimit::group || before->bytes > kLimit ||
                before->bytes < kLimit - 32 * kMebibyte) {
                faults << "the room in the group: "
                       << (before ? std::to_string(before->bytes) : "none") << '\n';
                return faults.str();
            }
            // Filling the vector writes to every page, so the memory is really taken and charged;
            // reserving it would not be enough.
            std::vector<char> touched(kTouched, 1);
            const std::optional<MemoryRoom> after = memoryRoomNow();
            // The room must have dropped by at least 63 of the 64 MiB: from 250 MiB it may be 187
            // at most. Adding to the smaller side keeps the unsigned numbers from wrapping below
            // zero.
            if (!after || after->bytes + kTouched - kMebibyte > before->bytes) {
                faults << "64 MiB touched took the room from " << before->bytes << " to "
                       << (after ? std::to_string(after->bytes) : "none") << '\n';
            }
            SwarmParams params;
            params.funType = static_cast<std::int16_t>(FunctionCode::sphere);
            params.popSize = 1000;
            params.dimension = 14000;  // 168 MB, over half of what the group leaves
            // With 64 MiB touched at most about 192 MiB, or 201 MB, are left, and half of that is
            // well under 168 MB. The wording is checked too, since it shows that the group and not
            // the system was the reason.
            const auto refusal = memoryRefusal(params, memoryRoomNow());
            if (!refusal || refusal->find("left under the memory limit of Corvane's control "
                                          "group") == std::string::npos) {
                faults << "the large swarm: " << refusal.value_or("accepted") << '\n';
            }
            params.dimension = 2000;  // 24 MB
            if (const auto small = memoryRefusal(params, memoryRoomNow())) {
                faults << "the small swarm: " << *small << '\n';
            }
            // Reading a byte back keeps the touched memory in use up to here, after the last
            // question about the room.
            return faults.str() + (touched[kTouched / 2] == 1 ? "" : "?");
        },
        {}, 60);
    EXPECT_EQ(outcome.signal, 0) << "the child was killed";
    EXPECT_EQ(outcome.output, "");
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
    // The key must match from the start of its line, the unit must be kB, and a figure that does
    // not fit in 64 bits once multiplied by 1024 counts as none instead of wrapping round to a
    // small one.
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

    // The cases above need no system file; only the reading of the real figure below does.
    if (!std::filesystem::exists("/proc/meminfo")) {
        GTEST_SKIP() << "no /proc/meminfo here";
    }
    const auto real = systemAvailableMemory();
    ASSERT_TRUE(real.has_value());
    EXPECT_GT(*real, 0U);
}

TEST(MemoryRule, SizesReadInTheLargestUnitThatShowsAWholeOne) {
    // The unit is chosen after rounding to one decimal: 999'949 bytes are 999.9 kB, but 999'950
    // would round to 1000.0 kB and so read 1.0 MB. The same step lies between MB and GB.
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
