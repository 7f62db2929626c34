// The program as shipped, started as a desktop would start it: it must
// soon ignore the signals that a failing results file sends.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace corvane {
namespace {

// The SigIgn mask of /proc/<pid>/status, or nothing once the process is gone.
std::optional<std::uint64_t> ignoredSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigIgn:", 0) == 0) {
            return std::stoull(line.substr(7), nullptr, 16);
        }
    }
    return std::nullopt;
}

constexpr std::uint64_t bit(int signal) { return std::uint64_t{1} << (signal - 1); }

pid_t startProgram() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // As a launcher hands them over; SIG_IGN would be inherited.
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGXFSZ, SIG_DFL);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(CORVANE_EXECUTABLE, CORVANE_EXECUTABLE, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

constexpr std::uint64_t kWriteSignals = bit(SIGPIPE) | bit(SIGXFSZ);

// Waits until the program has come as far as ignoring the write signals;
// their mask, 0 if it never got there.
std::uint64_t waitUntilStarted(pid_t pid) {
    std::uint64_t seen = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < giveUp) {
        const auto mask = ignoredSignals(pid);
        int status = 0;
        if (!mask || ::waitpid(pid, &status, WNOHANG) == pid) {
            ADD_FAILURE() << "the program ended before it was looked at";
            return 0;
        }
        seen = *mask;
        if ((seen & kWriteSignals) == kWriteSignals) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return seen;
}

void stop(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

TEST(StartupSignals, TheProgramIgnoresSigpipeAndSigxfsz) {
    const pid_t pid = startProgram();
    ASSERT_GE(pid, 0);
    const std::uint64_t seen = waitUntilStarted(pid);
    stop(pid);
    EXPECT_NE(seen & bit(SIGPIPE), 0U) << "SIGPIPE is not ignored";
    EXPECT_NE(seen & bit(SIGXFSZ), 0U) << "SIGXFSZ is not ignored";
}

}  // namespace
}  // namespace corvane
