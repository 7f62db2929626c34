// The program as shipped, started in the ways a desktop, a shell or a
// script may start it: with standard descriptors closed, through the
// dynamic loader, with any wait policy in the environment. It must build
// its window, keep its name and leave its OpenMP workers waiting passively
// unless the user chose a policy the runtime takes.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/started_program.h"

namespace corvane {
namespace {

const std::string kProgram = CORVANE_EXECUTABLE;
// The loader of every x86-64 program of the C library.
const std::string kLoader = "/lib64/ld-linux-x86-64.so.2";

std::string trimmedLine(std::string text) {
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// The access mode of one of the program's descriptors, from its fdinfo.
int accessMode(const StartedProgram& program, int fd) {
    const std::string info = program.proc("fdinfo/" + std::to_string(fd));
    const std::size_t at = info.find("flags:");
    return at == std::string::npos
               ? -1
               : static_cast<int>(std::stoul(info.substr(at + 6), nullptr, 8)) & O_ACCMODE;
}

// A closed descriptor would be taken by the display connection or another
// file, and a toolkit warning written into it.
TEST(ProgramStart, ClosedStandardDescriptorsAreHeldByNullAndTheWindowComes) {
    const std::vector<std::vector<int>> closedSets{{0}, {1}, {2}, {0, 1, 2}};
    for (const std::vector<int>& closed : closedSets) {
        std::string named;
        for (const int fd : closed) {
            named += std::to_string(fd) + " ";
        }
        SCOPED_TRACE("closed: " + named);
        StartedProgram program({.command = {kProgram}, .closed = closed});
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForWindow()) << "exit status " << program.exitStatus().value_or(-1);
        for (const int fd : closed) {
            EXPECT_EQ(program.descriptor(fd), "/dev/null") << "descriptor " << fd;
            // Used, it still fails as a closed one would.
            EXPECT_EQ(accessMode(program, fd), fd == 0 ? O_WRONLY : O_RDONLY)
                << "descriptor " << fd;
        }
    }
}

TEST(ProgramStart, KeepsItsNameAndStartsThroughTheLoader) {
    struct Case {
        const char* how;
        std::vector<std::string> command;
        const char* name;
    };
    const std::vector<Case> cases{
        {"directly", {kProgram}, "corvane"},
        // The kernel names it after the loader, as it started it.
        {"through the loader", {kLoader, kProgram}, "ld-linux-x86-64.so.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (::access(c.command.front().c_str(), X_OK) != 0) {
            GTEST_SKIP() << "no " << c.command.front() << " here";
        }
        // No policy set: the program starts itself once more.
        StartedProgram program({.command = c.command, .keepErrors = true});
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForWindow())
            << "exit status " << program.exitStatus().value_or(-1) << ", said:\n"
            << program.stop();
        // The kernel keeps 15 characters of a name.
        EXPECT_EQ(trimmedLine(program.proc("comm")), std::string(c.name).substr(0, 15));
        std::string arguments = program.proc("cmdline");
        for (char& ch : arguments) {
            ch = ch == '\0' ? ' ' : ch;
        }
        std::string expected;
        for (const std::string& word : c.command) {
            expected += word + " ";
        }
        EXPECT_EQ(arguments, expected) << "the arguments it was started with";
    }
}

// The runtime's own account of its settings: the spin count its workers
// wait with before they sleep, 0 for a passive wait. A restart shows two
// accounts; the last is the one the window runs with.
std::string spinCount(const std::string& errors) {
    const std::string key = "GOMP_SPINCOUNT = '";
    const std::size_t at = errors.rfind(key);
    if (at == std::string::npos) {
        return "(no account)";
    }
    const std::size_t start = at + key.size();
    return errors.substr(start, errors.find('\'', start) - start);
}

TEST(ProgramStart, WorkersWaitPassivelyUnlessTheUserChoseAPolicyTheRuntimeTakes) {
    struct Case {
        std::optional<std::string> given;
        const char* spinCount;
    };
    const Case cases[]{
        {std::nullopt, "0"},
        {"passive", "0"},
        {"active", "30000000000"},
        {" Active\t", "30000000000"},
        // The runtime rejects these and would spin as if nothing were set.
        {"", "0"},
        {"  ", "0"},
        {"sleep", "0"},
        {"actively", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("given " + (c.given ? "'" + *c.given + "'" : std::string("nothing")));
        StartedProgram program({.command = {kProgram}, .waitPolicy = c.given, .keepErrors = true});
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForWindow());
        const std::string errors = program.stop();
        EXPECT_EQ(spinCount(errors), c.spinCount) << errors;
    }
}

}  // namespace
}  // namespace corvane
