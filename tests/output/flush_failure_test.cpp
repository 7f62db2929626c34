// The results file's flush to the device, through the real appendReport:
// this binary's fsync answers as a test tells it, as a disk that takes
// every byte and fails only at write-back would, without failing a disk.

#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "engine/swarm_state.h"
#include "output/results_file.h"
#include "tests/support/fixed_formats.h"
#include "tests/support/scratch_dir.h"

namespace {

// The answers of the next fsync calls, an errno each; 0, or none left, is
// the real fsync. Read by fsync, set only by the test thread.
std::deque<int> answers;
int flushes = 0;

}  // namespace

extern "C" int fsync(int fd) {
    ++flushes;
    if (!answers.empty()) {
        const int error = answers.front();
        answers.pop_front();
        if (error != 0) {
            errno = error;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace corvane {
namespace {

namespace fs = std::filesystem;

const std::string kEarlier = "earlier run\r\n";

// A two-dimensional run's report appended to a file that holds an earlier
// one, with the flushes answering as given.
class FlushFailure : public ::testing::Test {
protected:
    FlushFailure() {
        params.dimension = 2;
        params.outFile = file.string();
        swarm.allocate(1, 2);
        swarm.gBest = 1;
        std::ofstream(file, std::ios::binary) << kEarlier;
    }

    std::optional<std::string> appendWith(std::deque<int> flushAnswers) {
        answers = std::move(flushAnswers);
        flushes = 0;
        return appendReport(params, swarm, 57, formats);
    }

    std::string report() const { return formatReport(params, swarm, 57, formats); }

    static std::string failure(const fs::path& name, int error) {
        return "The report could not be written to \"" + name.string() +
               "\": " + std::strerror(error) + ".";
    }

    ScratchDir scratch{"corvane-flush-"};
    fs::path file = scratch.path() / "psoutfil.txt";
    SwarmParams params;
    Swarm swarm;
    FixedFormats formats{"24.12.2023 13:45:07", '.'};
};

// A late failure is a failed report like any other: said, and taken back.
TEST_F(FlushFailure, AReportTheDeviceCannotKeepIsTakenBackAndNamed) {
    for (const int error : {EIO, ENOSPC, EDQUOT}) {
        SCOPED_TRACE(std::strerror(error));
        EXPECT_EQ(appendWith({error}), failure(file, error));
        EXPECT_EQ(flushes, 1);
        EXPECT_EQ(readFile(file), kEarlier);
    }
}

// A file system that has no flush to offer has still taken the bytes.
TEST_F(FlushFailure, AFileSystemThatCannotFlushKeepsTheReport) {
    std::string expected = kEarlier;
    for (const int error : {EINVAL, ENOTSUP, ENOSYS}) {
        SCOPED_TRACE(std::strerror(error));
        EXPECT_EQ(appendWith({error}), std::nullopt);
        expected += report();
        EXPECT_EQ(readFile(file), expected);
    }
}

TEST_F(FlushFailure, AnInterruptedFlushIsTriedAgain) {
    EXPECT_EQ(appendWith({EINTR, EINTR, 0}), std::nullopt);
    EXPECT_EQ(flushes, 3);
    EXPECT_EQ(readFile(file), kEarlier + report());

    EXPECT_EQ(appendWith({EINTR, EIO}), failure(file, EIO));
    EXPECT_EQ(flushes, 2);
    EXPECT_EQ(readFile(file), kEarlier + report());
}

}  // namespace
}  // namespace corvane
