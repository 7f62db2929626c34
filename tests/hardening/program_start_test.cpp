// The program as shipped, started as a desktop, a shell or a script may
// start it, with standard descriptors closed: it must build its window.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/started_program.h"

namespace corvane {
namespace {

const std::string kProgram = CORVANE_EXECUTABLE;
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

}  // namespace
}  // namespace corvane
