// The program as a shell starts it, its standard output a full disk or
// closed: every answer that goes there fails with status 1 and one line on
// standard error, instead of the 0 of an answer no one got.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

enum class Output { full, closed };

struct Outcome {
    int status = -1;
    std::string err;
};

// The program in folder with the arguments, its standard output /dev/full
// or closed, its standard error in folder/err.
Outcome runWith(Output output, const fs::path& folder, const std::vector<std::string>& arguments) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        const int err = ::open("err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, STDERR_FILENO);
        ::close(err);
        if (output == Output::full) {
            const int full = ::open("/dev/full", O_WRONLY);
            ::dup2(full, STDOUT_FILENO);
            ::close(full);
        } else {
            ::close(STDOUT_FILENO);
        }
        execProgram(CORVANE_EXECUTABLE, arguments);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status),
            readFile(folder / "err")};
}

TEST(StandardOutput, AnAnswerThatCannotBeWrittenFailsWithOneLine) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    const std::string prefix = "corvane: write error on standard output: ";
    struct Row {
        const char* name;
        Output output;
        std::vector<std::string> arguments;
        // The reason the system gives, or empty where it depends on what
        // took the closed descriptor's number.
        std::string reason;
    };
    const std::vector<std::string> batch{"--batch", "--function=sphere", "--seed=3", "--runs=3",
                                         "--output=results.txt"};
    const std::vector<Row> rows{
        {"--version to a full disk", Output::full, {"--version"}, "No space left on device"},
        {"--help to a full disk", Output::full, {"--help"}, "No space left on device"},
        {"a batch to a full disk", Output::full, batch, "No space left on device"},
        {"--version closed", Output::closed, {"--version"}, "Bad file descriptor"},
        {"--help closed", Output::closed, {"--help"}, "Bad file descriptor"},
        {"a batch closed", Output::closed, batch, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScratchDir dir("corvane-standard-output-");
        const Outcome outcome = runWith(row.output, dir.path(), row.arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err.rfind(prefix, 0), 0U) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
        if (!row.reason.empty()) {
            EXPECT_EQ(outcome.err, prefix + row.reason + "\n");
        }
        EXPECT_FALSE(fs::exists(dir.path() / "results.txt")) << "a report without its line";
    }
}

}  // namespace
}  // namespace corvane
