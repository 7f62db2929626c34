// corvane --batch as a user starts it from a shell: no display, no Qt
// plugin, Ctrl+C in the middle, and a sweep split over GNU parallel.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// In a forked child: the program with the arguments, as from a terminal
// without a display or any Qt plugin.
[[noreturn]] void execBatch(const std::vector<std::string>& arguments) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_PLUGIN_PATH", "/nonexistent", 1);
    ::setenv("QT_QPA_PLATFORM_PLUGIN_PATH", "/nonexistent", 1);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    execProgram(CORVANE_EXECUTABLE, arguments);
}

// The program started in folder with the arguments, its output in
// folder/out and folder/err.
pid_t startBatch(const fs::path& folder, const std::vector<std::string>& arguments) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        const int out = ::open("out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open("err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        execBatch(arguments);
    }
    return pid;
}

int exitStatus(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// What a terminal keeps on screen of what was written to it: a carriage
// return goes back to column 0, ESC [ K clears from the cursor on, a line
// feed ends the line; enough of a terminal for a progress line.
std::vector<std::string> screenLines(const std::string& written) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t column = 0;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const char c = written[i];
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.push_back(std::exchange(line, {}));
            column = 0;
        } else if (written.compare(i, 3, "\033[K") == 0) {
            line.resize(column);
            i += 2;
        } else {
            if (column < line.size()) {
                line[column] = c;
            } else {
                line.push_back(c);
            }
            ++column;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Which of the program's outputs goes to a file instead of the terminal.
enum class Redirected { none, standardOutput, standardError };

struct OnTerminal {
    int status = -1;
    std::string shown;  // what the terminal received
};

// The program with its standard output and error on a pseudo-terminal of
// its own, one of them in folder/out or folder/err if so redirected.
OnTerminal runOnTerminal(const fs::path& folder, const std::vector<std::string>& arguments,
                         Redirected redirected) {
    OnTerminal result;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        return result;
    }
    const std::string terminal = ::ptsname(master);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int slave = ::open(terminal.c_str(), O_RDWR);
        if (slave < 0 || ::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
        if (redirected == Redirected::standardOutput) {
            ::dup2(::open("out", O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
        } else if (redirected == Redirected::standardError) {
            ::dup2(::open("err", O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        }
        ::close(slave);
        execBatch(arguments);
    }
    // Read until the program's end closes the terminal's last descriptor.
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(master, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            result.shown.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(master);
    result.status = exitStatus(pid);
    return result;
}

class BatchProcess : public ::testing::Test {
protected:
    int run(const std::vector<std::string>& arguments) {
        return exitStatus(startBatch(dir.path(), arguments));
    }
    std::string out() const { return readFile(dir.path() / "out"); }
    std::string err() const { return readFile(dir.path() / "err"); }

    ScratchDir dir{"corvane-batch-process-"};
};

TEST_F(BatchProcess, RunsWithoutADisplayOrAnyQtPlugin) {
    ASSERT_EQ(
        run({"--batch", "--function=griewank", "--seed=7", "--runs=3", "--output=results.txt"}), 0)
        << err();
    // Nothing but the runs' summary: no word from the toolkit.
    EXPECT_EQ(err().rfind("summary of 3 runs\n", 0), 0U) << err();
    EXPECT_EQ(lineCount(err()), 8U) << err();
    EXPECT_EQ(lineCount(out()), 4U) << out();
    EXPECT_EQ(out().rfind("run\tseed\tgenerations\tbest_fitness\tbest_particle\n1\t7\t", 0), 0U);
    const std::string reports = readFile(dir.path() / "results.txt");
    EXPECT_EQ(lineCount(reports), 12U);

    // A bad command line is answered before any window could be tried.
    EXPECT_EQ(run({"--seeed=5"}), 2);
    EXPECT_EQ(err(),
              "corvane: unrecognized option '--seeed'\n"
              "Try 'corvane --help' for more information.\n");
}

// The landscape's picture needs Qt's fonts: the batch takes them from Qt's
// offscreen platform, named on its own, so no display and no platform the
// user's environment names come in; the same command writes the same bytes.
TEST_F(BatchProcess, RecordsTheLandscapeWithoutADisplay) {
    const std::vector<std::string> arguments{
        "--batch",       "--function=rosenbrock",   "--seed=11",
        "--dimension=3", "--max-iterations=40",     "--record=landscape-%d.gif",
        "--runs=2",      "--record-view=landscape", "--record-size=333x187"};
    ASSERT_EQ(run(arguments), 0) << err();
    EXPECT_EQ(err().rfind("summary of 2 runs\n", 0), 0U) << "no word from the toolkit: " << err();
    const std::string first = readFile(dir.path() / "landscape-1.gif");
    EXPECT_EQ(first.rfind("GIF89a", 0), 0U);
    EXPECT_GT(first.size(), 10000U);
    EXPECT_NE(readFile(dir.path() / "landscape-2.gif"), first) << "run 2 is a run of its own";
    fs::rename(dir.path() / "landscape-1.gif", dir.path() / "before.gif");
    ASSERT_EQ(run(arguments), 0) << err();
    EXPECT_TRUE(readFile(dir.path() / "landscape-1.gif") == first);
}

// Ctrl+C or SIGTERM: whole reports only, a line on how many finished, and
// the status a shell gives a job the signal ended.
// An empty results file name is refused before any run, as Set Para.
// refuses it.
TEST_F(BatchProcess, AnEmptyOutputFileIsRefusedBeforeAnyRun) {
    EXPECT_EQ(run({"--batch", "--function=sphere", "--max-iterations=3", "--output="}), 2);
    EXPECT_EQ(out(), "");
    EXPECT_EQ(err(), "corvane: Output File needs the name of a file; \"\" is not one.\n");
}

// The window without a display to open says so in one line and points to
// the batch, instead of the toolkit's abort.
TEST_F(BatchProcess, WithoutADisplayTheWindowSaysSoAndPointsToTheBatch) {
    struct Row {
        const char* what;
        std::vector<std::pair<const char*, const char*>> environment;
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string batch = "; 'corvane --batch' runs without a window\n";
    const Row rows[] = {
        {"no DISPLAY",
         {{"QT_QPA_PLATFORM_PLUGIN_PATH", nullptr}, {"QT_PLUGIN_PATH", nullptr}},
         {},
         "corvane: cannot open a display: DISPLAY is not set" + batch},
        {"no X server",
         {{"DISPLAY", ":77"},
          {"QT_QPA_PLATFORM_PLUGIN_PATH", nullptr},
          {"QT_PLUGIN_PATH", nullptr}},
         {"--population=5"},
         "corvane: cannot open the display ':77': the connection to it failed" + batch},
        {"named on the command line",
         {{"QT_QPA_PLATFORM_PLUGIN_PATH", nullptr}, {"QT_PLUGIN_PATH", nullptr}},
         {"-display", ":78"},
         "corvane: cannot open the display ':78': the connection to it failed" + batch},
        {"no such platform",
         {{"QT_QPA_PLATFORM", "nosuch"},
          {"QT_QPA_PLATFORM_PLUGIN_PATH", nullptr},
          {"QT_PLUGIN_PATH", nullptr}},
         {},
         "corvane: cannot open the \"nosuch\" display: the window toolkit has no \"nosuch\" "
         "platform here" +
             batch},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            ::setenv("QT_PLUGIN_PATH", "/nonexistent", 1);
            ::setenv("QT_QPA_PLATFORM_PLUGIN_PATH", "/nonexistent", 1);
            for (const auto& [name, value] : row.environment) {
                value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
            }
            const int err =
                ::open((dir.path() / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, STDERR_FILENO);
            execProgram(CORVANE_EXECUTABLE, row.arguments);
        }
        EXPECT_EQ(exitStatus(pid), 1);
        EXPECT_EQ(err(), row.message);
    }
}

TEST_F(BatchProcess, ASignalStopsAfterTheRunningGenerations) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const fs::path results = dir.path() / "results.txt";
        for (const char* file : {"results.txt", "out", "err"}) {
            fs::remove(dir.path() / file);
        }
        const pid_t pid =
            startBatch(dir.path(), {"--batch", "--function=rastrigin", "--seed=11",
                                    "--runs=1000000", "--min-error=0", "--output=results.txt"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (lineCount(out()) < 4 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::kill(pid, signal);
        EXPECT_EQ(exitStatus(pid), 128 + signal);
        const std::size_t finished = lineCount(out()) - 1;
        EXPECT_GE(finished, 3U);
        const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
        EXPECT_EQ(err(), "corvane: stopped by " + name + "; " + std::to_string(finished) +
                             " of 1000000 runs finished; --seed=" + std::to_string(11 + finished) +
                             " goes on from the next\n");
        // Runs 1 to m, the last line whole.
        std::istringstream lines(out());
        std::string line;
        std::getline(lines, line);
        for (std::size_t run = 1; std::getline(lines, line); ++run) {
            EXPECT_EQ(line.substr(0, line.find('\t')), std::to_string(run));
        }
        const std::string reports = readFile(results);
        EXPECT_EQ(lineCount(reports), 4 * finished);
        EXPECT_EQ(reports.substr(reports.size() - 2), "\r\n");
    }
}

// On a terminal the progress line is drawn on standard error alone, only
// when that is the terminal, and wiped before every line the batch prints,
// the header too: what stays on screen is the lines, each from column 0.
TEST_F(BatchProcess, OnATerminalTheProgressLineGivesWayToEveryLine) {
    const std::vector<std::string> batch{"--batch", "--function=sphere", "--seed=1", "--runs=3",
                                         "--output=results.txt"};
    ASSERT_EQ(run(batch), 0) << err();
    const std::string lines = out();
    ASSERT_EQ(lineCount(lines), 4U);
    // The summary comes last, once the progress line is gone.
    const std::string summary = err();
    ASSERT_EQ(summary.rfind("summary of 3 runs\n", 0), 0U) << summary;
    const std::string progress = "0/3 runs, 0:00 elapsed";

    const OnTerminal both = runOnTerminal(dir.path(), batch, Redirected::none);
    EXPECT_EQ(both.status, 0);
    EXPECT_NE(both.shown.find(progress), std::string::npos) << both.shown;
    EXPECT_EQ(screenLines(both.shown), linesOf(lines + summary)) << both.shown;

    const OnTerminal progressOnly = runOnTerminal(dir.path(), batch, Redirected::standardOutput);
    EXPECT_EQ(progressOnly.status, 0);
    EXPECT_NE(progressOnly.shown.find(progress), std::string::npos) << progressOnly.shown;
    EXPECT_EQ(screenLines(progressOnly.shown), linesOf(summary)) << progressOnly.shown;
    EXPECT_EQ(out(), lines);

    const OnTerminal linesOnly = runOnTerminal(dir.path(), batch, Redirected::standardError);
    EXPECT_EQ(linesOnly.status, 0);
    EXPECT_EQ(linesOnly.shown.find('\033'), std::string::npos) << linesOnly.shown;
    EXPECT_EQ(screenLines(linesOnly.shown), linesOf(lines)) << linesOnly.shown;
    EXPECT_EQ(err(), summary);
}

// The split of the README: GNU parallel runs one seed a job, each into a
// file of its own, and the parts put together are the single batch.
TEST_F(BatchProcess, ASweepSplitOverGnuParallelGivesTheSameLinesAndReports) {
    if (std::system("parallel --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "GNU parallel (Debian package parallel) is not installed";
    }
    ASSERT_EQ(run({"--batch", "--function=rastrigin", "--seed=1000", "--runs=12"}), 0) << err();
    const std::string whole = out();
    const std::string wholeReports = readFile(dir.path() / "psoutfil.txt");
    const std::string program = CORVANE_EXECUTABLE;
    const std::string split =
        "cd '" + dir.path().string() + "' && PATH='" + fs::path(program).parent_path().string() +
        "':$PATH && "
        "parallel -k corvane --batch --function=rastrigin --seed={} --output=part-{#}.txt "
        "::: $(seq 1000 1011) | awk -F'\\t' -v OFS='\\t' 'NR == 1 { print; next } "
        "$1 != \"run\" { $1 = ++n; print }' > split.txt && "
        "cat $(seq -f part-%g.txt 1 12) > split-reports.txt";
    ASSERT_EQ(std::system(split.c_str()), 0) << split;
    EXPECT_EQ(readFile(dir.path() / "split.txt"), whole);
    // The reports differ in the time of day at most.
    const auto withoutTimes = [](const std::string& text) {
        std::istringstream in(text);
        std::string line;
        std::string kept;
        while (std::getline(in, line)) {
            if (line.rfind("Iter:", 0) == 0) {
                // The date and the time are the last two words.
                line.erase(line.find_last_not_of(' ', line.rfind(' ', line.rfind(' ') - 1)) + 1);
            }
            kept += line;
            kept += '\n';
        }
        return kept;
    };
    EXPECT_EQ(withoutTimes(readFile(dir.path() / "split-reports.txt")), withoutTimes(wholeReports));
}

}  // namespace
}  // namespace corvane
