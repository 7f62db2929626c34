#include "cli/batch_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/batch_watch.h"
#include "cli/command_options.h"
#include "control/entry_fields.h"
#include "tests/support/controller_rig.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fixed_formats.h"
#include "tests/support/full_output.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/stalled_output.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

struct BatchResult {
    int status = 0;
    std::string lines;
    std::string messages;
};

class BatchRun : public ::testing::Test {
protected:
    static BatchSettings settings(FunctionCode function, std::uint64_t seed, const fs::path& output,
                                  std::uint64_t runs = 1, int threads = 0) {
        BatchSettings s;
        s.request.function = function;
        s.request.seed = seed;
        s.request.fieldTexts[entryIndex(Control::OutFileText)] = output.string();
        s.runs = runs;
        s.threads = threads;
        return s;
    }

    BatchResult run(const BatchSettings& s) {
        BatchState state;
        return run(s, state);
    }
    BatchResult run(const BatchSettings& s, BatchState& state) {
        std::ostringstream lines;
        std::ostringstream messages;
        const int status = runBatch(s, formats, lines, messages, state);
        return {status, lines.str(), messages.str()};
    }

    // The lines without the header and without the run column, which a
    // split sweep numbers from 1 in every part.
    static std::vector<std::string> runLines(const std::string& lines) {
        std::vector<std::string> rows;
        std::istringstream in(lines);
        std::string row;
        std::getline(in, row);
        while (std::getline(in, row)) {
            rows.push_back(row.substr(row.find('\t') + 1));
        }
        return rows;
    }

    // The run column of the lines after the header.
    static std::vector<std::uint64_t> runColumn(const std::string& lines) {
        std::vector<std::uint64_t> runs;
        std::istringstream in(lines);
        std::string row;
        std::getline(in, row);
        while (std::getline(in, row)) {
            runs.push_back(std::stoull(row.substr(0, row.find('\t'))));
        }
        return runs;
    }
    static std::vector<std::uint64_t> firstRuns(std::uint64_t m) {
        std::vector<std::uint64_t> runs(m);
        std::iota(runs.begin(), runs.end(), std::uint64_t{1});
        return runs;
    }

    fs::path path(const std::string& name) const { return dir.path() / name; }

    ScratchDir dir{"corvane-batch-"};
    FixedFormats formats;
};

// A label's number with the comma of the tests' formats, as the lines
// write it: with a point.
std::string pointed(std::string text) {
    std::ranges::replace(text, ',', '.');
    return text;
}

// The window's controller with the window's own sequence of events gives
// the same report, byte for byte, as the batch with the same seed, and the
// same line but for the point.
TEST_F(BatchRun, ReportsAreThoseOfTheWindowsControllerByteForByte) {
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        SCOPED_TRACE(function.listEntry);
        ControllerRig rig;
        rig.panel.fields[Control::MaxIterText] = "300";
        rig.panel.fields[Control::GloLocText] = "3";
        rig.panel.fields[Control::DimensionText] = "4";
        ASSERT_TRUE(rig.setParaAndRun(function.code));
        rig.tickUntilIdle(400);
        const std::string window = readFile(rig.resultsPath);
        ASSERT_FALSE(window.empty());

        BatchSettings s = settings(function.code, ControllerRig::kSeed, path("batch.txt"));
        s.request.fieldTexts[entryIndex(Control::MaxIterText)] = "300";
        s.request.fieldTexts[entryIndex(Control::GloLocText)] = "3";
        s.request.fieldTexts[entryIndex(Control::DimensionText)] = "4";
        const BatchResult batch = run(s);
        ASSERT_EQ(batch.status, kBatchSucceeded) << batch.messages;
        EXPECT_EQ(readFile(path("batch.txt")), window);
        EXPECT_EQ(batch.lines, std::string(kBatchHeader) + "1\t" +
                                   std::to_string(ControllerRig::kSeed) + "\t" +
                                   rig.panel.labels[Display::Label_gen] + "\t" +
                                   pointed(rig.panel.labels[Display::Label_bfit]) + "\t" +
                                   rig.panel.labels[Display::Label_binx] + "\n");
        fs::remove(path("batch.txt"));
    }
}

// Run k of a batch is the single run from seed N + k - 1, on any number of
// threads, for swarms that share the threads and one that takes them all.
TEST_F(BatchRun, ManyRunsAreTheSingleRunsOnAnyNumberOfThreads) {
    struct Row {
        const char* what;
        FunctionCode function;
        const char* population;
        const char* dimension;
        const char* maxIter;
        std::uint64_t runs;
    };
    const Row rows[] = {
        {"defaults", FunctionCode::rastrigin, "40", "2", "2000", 12},
        {"a swarm for every thread", FunctionCode::sphere, "200", "100", "4", 3},
    };
    constexpr std::uint64_t kFirstSeed = 18446744073709551614ULL;  // wraps past 2^64 - 1
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto rowSettings = [&](std::uint64_t seed, const fs::path& output, std::uint64_t runs,
                                     int threads) {
            BatchSettings s = settings(row.function, seed, output, runs, threads);
            s.request.fieldTexts[entryIndex(Control::PopSizeText)] = row.population;
            s.request.fieldTexts[entryIndex(Control::DimensionText)] = row.dimension;
            s.request.fieldTexts[entryIndex(Control::MaxIterText)] = row.maxIter;
            return s;
        };
        std::vector<std::string> singles;
        for (std::uint64_t k = 0; k < row.runs; ++k) {
            const BatchResult one = run(rowSettings(kFirstSeed + k, path("single.txt"), 1, 1));
            ASSERT_EQ(one.status, kBatchSucceeded) << one.messages;
            const std::vector<std::string> lines = runLines(one.lines);
            singles.insert(singles.end(), lines.begin(), lines.end());
        }
        const std::string singleReports = readFile(path("single.txt"));
        ASSERT_EQ(singles.size(), row.runs);
        EXPECT_EQ(singles[1].substr(0, singles[1].find('\t')), "18446744073709551615");
        EXPECT_EQ(singles[2].substr(0, singles[2].find('\t')), "0");

        for (const int threads : {1, 2, 0}) {
            SCOPED_TRACE(threads);
            const fs::path output = path("batch-" + std::to_string(threads) + ".txt");
            const BatchResult batch = run(rowSettings(kFirstSeed, output, row.runs, threads));
            ASSERT_EQ(batch.status, kBatchSucceeded) << batch.messages;
            EXPECT_EQ(runLines(batch.lines), singles);
            EXPECT_EQ(readFile(output), singleReports);
            fs::remove(output);
            // The run column counts the runs in order.
            std::istringstream in(batch.lines);
            std::string row1;
            std::getline(in, row1);
            for (std::uint64_t k = 1; k <= row.runs; ++k) {
                std::getline(in, row1);
                EXPECT_EQ(row1.substr(0, row1.find('\t')), std::to_string(k));
            }
        }
        fs::remove(path("single.txt"));
    }
}

TEST_F(BatchRun, RefusesWhatSetParaRefusesAndWritesNothing) {
    struct Row {
        const char* what;
        Control field;
        const char* text;
        std::optional<FunctionCode> function;
        std::string message;
    };
    const Row rows[] = {
        {"no function", Control::PopSizeText, "40", std::nullopt, "Please select a function!"},
        {"out of range", Control::PopSizeText, "32767", FunctionCode::sphere,
         "Popu. Size needs a whole number from 1 to 32766; it is 32767."},
        {"beyond 16 bits", Control::PopSizeText, "40000", FunctionCode::sphere,
         "Popu. Size needs a whole number from 1 to 32766; \"40000\" is not one."},
        {"empty", Control::DimensionText, "", FunctionCode::sphere,
         "Dimension needs a whole number from 2 to 32766; \"\" is not one."},
        {"two points", Control::InertiaWText, "0.9.1", FunctionCode::sphere,
         "Inertia Wei. needs a finite number; \"0.9.1\" is not one."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        BatchSettings s = settings(FunctionCode::sphere, 1, path("refused.txt"), 3);
        s.request.function = row.function;
        s.request.fieldTexts[entryIndex(row.field)] = row.text;
        const BatchResult batch = run(s);
        EXPECT_EQ(batch.status, kBatchRefused);
        EXPECT_EQ(batch.messages, "corvane: " + row.message + "\n");
        EXPECT_EQ(batch.lines, "");
        EXPECT_FALSE(fs::exists(path("refused.txt")));
    }
}

// A stop ends the runs after their generations in progress: every finished
// run has its whole report and its line, the others wrote nothing.
TEST_F(BatchRun, AStopKeepsTheFinishedRunsWhole) {
    for (const int threads : {1, 0}) {
        SCOPED_TRACE(threads);
        const fs::path output = path("stopped-" + std::to_string(threads) + ".txt");
        BatchSettings s = settings(FunctionCode::rastrigin, 99, output, 100000, threads);
        s.request.fieldTexts[entryIndex(Control::MinErrorText)] = "0";
        BatchState state;
        std::jthread stopper([&state] {
            while (state.finishedRuns.load() < 5) {
                std::this_thread::yield();
            }
            state.stopSignal = SIGINT;
        });
        const BatchResult batch = run(s, state);
        stopper.join();
        EXPECT_EQ(batch.status, 128 + SIGINT);
        const std::uint64_t finished = state.finishedRuns.load();
        EXPECT_GE(finished, 5U);
        EXPECT_LT(finished, 100000U);
        EXPECT_EQ(runColumn(batch.lines), firstRuns(finished));
        EXPECT_EQ(batch.messages, "corvane: stopped by SIGINT; " + std::to_string(finished) +
                                      " of 100000 runs finished; --seed=" +
                                      std::to_string(99 + finished) + " goes on from the next\n");
        // Four lines a report, each ended, none cut.
        const std::string reports = readFile(output);
        std::size_t ends = 0;
        for (std::size_t at = reports.find("\r\n"); at != std::string::npos;
             at = reports.find("\r\n", at + 2)) {
            ++ends;
        }
        EXPECT_EQ(ends, 4 * finished);
        EXPECT_EQ(reports.substr(reports.size() - 2), "\r\n");
    }
}

// Runs go in parallel and a later one may end before an earlier one: a
// stop then drops the earlier one in progress, and the later one with it,
// so a sweep resumed from the seed named repeats and misses nothing. Run 1
// here (seed 3) takes about 30000 generations and run 2 (seed 4) about
// 6700: the stop comes while run 2 has finished and run 1 goes on.
TEST_F(BatchRun, AStopLeavesRunsOneToMAndNamesTheSeedToGoOnFrom) {
    const fs::path output = path("resumable.txt");
    BatchSettings s = settings(FunctionCode::griewank, 3, output, 2, 2);
    s.request.fieldTexts[entryIndex(Control::DimensionText)] = "10";
    s.request.fieldTexts[entryIndex(Control::MinErrorText)] = "0.05";
    s.request.fieldTexts[entryIndex(Control::MaxIterText)] = "30000";
    BatchState state;
    std::jthread stopper([&state](const std::stop_token& stop) {
        while (state.heldRuns.load() == 0 && !stop.stop_requested()) {
            std::this_thread::yield();
        }
        state.stopSignal = SIGTERM;
    });
    const BatchResult batch = run(s, state);
    stopper.request_stop();
    stopper.join();
    ASSERT_EQ(batch.status, 128 + SIGTERM) << batch.messages;
    const std::uint64_t finished = state.finishedRuns.load();
    EXPECT_EQ(runColumn(batch.lines), firstRuns(finished)) << batch.lines;
    EXPECT_EQ(batch.messages, "corvane: stopped by SIGTERM; " + std::to_string(finished) +
                                  " of 2 runs finished; --seed=" + std::to_string(3 + finished) +
                                  " goes on from the next\n");
    const std::string reports = readFile(output);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), '\n'), 12 * static_cast<long>(finished));
}

// A reader of the lines that stalls holds the runs back: a few finished
// runs wait for it, the workers wait for them, and the batch goes on when
// it reads again. Small reports are held back by their number, large ones
// by their size.
TEST_F(BatchRun, AStalledReaderHoldsTheRunsBackUntilItReadsAgain) {
    constexpr int kWorkers = 2;
    struct Row {
        const char* what;
        const char* dimension;
        std::uint64_t runs;
    };
    const Row rows[] = {
        {"small reports", "2", 2 * kRunsAheadOfTheWriter + 100},
        {"large reports", "4000", 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto rowSettings = [&](const fs::path& output, std::uint64_t runs) {
            BatchSettings s = settings(FunctionCode::sphere, 1, output, runs, kWorkers);
            s.request.fieldTexts[entryIndex(Control::PopSizeText)] = "2";
            s.request.fieldTexts[entryIndex(Control::DimensionText)] = row.dimension;
            s.request.fieldTexts[entryIndex(Control::MaxIterText)] = "1";
            return s;
        };
        ASSERT_EQ(run(rowSettings(path("one.txt"), 1)).status, kBatchSucceeded);
        const std::uint64_t reportBytes = fs::file_size(path("one.txt"));
        fs::remove(path("one.txt"));
        const std::uint64_t mostHeld =
            kWorkers +
            std::min(kRunsAheadOfTheWriter, kReportBytesAheadOfTheWriter / reportBytes + 1);
        ASSERT_LT(mostHeld, row.runs);

        StalledOutput stalled(kBatchHeader.size());
        std::ostream lines(&stalled);
        std::ostringstream messages;
        BatchState state;
        int status = -1;
        std::jthread batch([&] {
            status = runBatch(rowSettings(path("stalled.txt"), row.runs), formats, lines, messages,
                              state);
        });
        // No clock in the measure: the wait ends once every worker waits;
        // the deadline only keeps a fault from hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (state.waitingForWriter.load() < kWorkers &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(state.waitingForWriter.load(), kWorkers);
        const std::uint64_t held = state.heldRuns.load();
        EXPECT_LE(held, mostHeld);
        // However long the reader stalls, no run goes on: a worker that
        // looks again now and then must find no room. The pause only gives
        // a fault the time to show; nothing is measured against it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(state.heldRuns.load(), held);
        EXPECT_EQ(state.finishedRuns.load(), 0U);
        stalled.release();
        batch.join();
        EXPECT_EQ(status, kBatchSucceeded) << messages.str();
        EXPECT_EQ(runColumn(stalled.taken()), firstRuns(row.runs));
        EXPECT_EQ(state.heldRuns.load(), 0U);
        fs::remove(path("stalled.txt"));
    }
}

// A named pipe read as `cat` reads it, to the first end: the batch holds
// the file open from its first report to its last, so every one arrives.
TEST_F(BatchRun, AFifoReadToItsFirstEndReceivesEveryReport) {
    const fs::path fifo = path("reports.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Open before the batch, as a cat started first is; poll waits for a
    // writer to come and go, where a read would end at once.
    const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(readEnd, 0);
    std::string received;
    std::jthread cat([readEnd, &received] {
        char buffer[4096];
        for (;;) {
            pollfd in{readEnd, POLLIN, 0};
            ::poll(&in, 1, -1);
            const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
            if (n > 0) {
                received.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EAGAIN) {
                break;
            }
        }
        ::close(readEnd);
    });
    const BatchResult batch = run(settings(FunctionCode::sphere, 1, fifo, 300, 2));
    cat.join();
    EXPECT_EQ(batch.status, kBatchSucceeded) << batch.messages;
    EXPECT_EQ(runLines(batch.lines).size(), 300U);
    std::size_t reports = 0;
    for (std::size_t at = received.find("Iter: "); at != std::string::npos;
         at = received.find("Iter: ", at + 1)) {
        ++reports;
    }
    EXPECT_EQ(reports, 300U);
}

// A batch that follows one killed in the middle of a report starts on a
// line of its own, as the window's report does.
TEST_F(BatchRun, ItsFirstReportAfterATornOneStartsOnALineOfItsOwn) {
    const fs::path whole = path("whole.txt");
    ASSERT_EQ(run(settings(FunctionCode::rastrigin, 8, whole, 3)).status, kBatchSucceeded);
    const fs::path torn = path("torn.txt");
    const std::string cut = "Iter: 2000     Best val: 1.2";
    std::ofstream(torn, std::ios::binary) << cut;
    ASSERT_EQ(run(settings(FunctionCode::rastrigin, 8, torn, 3)).status, kBatchSucceeded);
    const std::string after = readFile(torn);
    ASSERT_EQ(after.rfind(cut + "\r\nIter: ", 0), 0U) << after;
    const std::string reports = readFile(whole);
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'),
              1 + std::count(reports.begin(), reports.end(), '\n'));
}

// A results file that fails gives the window's message and status 1; the
// reports before it stay as they were written.
TEST_F(BatchRun, AResultsFileFaultStopsWithTheWindowsMessage) {
    const BatchResult folder = run(settings(FunctionCode::sphere, 3, dir.path(), 4));
    EXPECT_EQ(folder.status, kBatchFailed);
    EXPECT_EQ(folder.messages, "corvane: The report could not be written to \"" +
                                   dir.path().string() + "\": Is a directory.\n");
    EXPECT_EQ(folder.lines, kBatchHeader);

    // Room for two reports of the default Sphere run and not a third. The
    // reports are written as the runs finish, one or several at a time, so
    // the file then holds the first one or two, whole, and the lines printed
    // are theirs.
    const fs::path output = path("tight.txt");
    const BatchResult two = run(settings(FunctionCode::sphere, 3, output, 2, 1));
    ASSERT_EQ(two.status, kBatchSucceeded);
    const std::string expected = readFile(output);
    fs::remove(output);
    BatchResult limited;
    {
        const FileSizeLimit limit(expected.size() + 10);
        ASSERT_TRUE(limit.active());
        limited = run(settings(FunctionCode::sphere, 3, output, 6, 1));
    }
    EXPECT_EQ(limited.status, kBatchFailed);
    EXPECT_EQ(limited.messages.rfind("corvane: The report could not be written to \"" +
                                         output.string() + "\": File too large",
                                     0),
              0U)
        << limited.messages;
    const std::vector<std::string> printed = runLines(limited.lines);
    const std::vector<std::string> both = runLines(two.lines);
    ASSERT_LE(printed.size(), 2U);
    EXPECT_TRUE(std::equal(printed.begin(), printed.end(), both.begin()));
    const std::string kept = readFile(output);
    EXPECT_EQ(kept, expected.substr(0, kept.size()));
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 4 * static_cast<long>(printed.size()));
}

// Standard output that will not take the lines (a full disk, a closed
// descriptor) fails the batch as a results file does: status 1 and the
// reason, and no run after it is noticed. A header it does not take stops
// the batch before any run writes a report.
TEST_F(BatchRun, AnOutputThatTakesNoMoreLinesStopsTheBatch) {
    const std::string noSpace =
        "corvane: write error on standard output: No space left on device\n";
    struct Row {
        const char* name;
        std::size_t room;
    };
    const Row rows[] = {
        {"no room for the header", 0},
        {"room for part of the header", 7},
        {"room for the header alone", kBatchHeader.size()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path output = path(std::string(row.name) + ".txt");
        BatchState state;
        FullOutput full(row.room);
        std::ostream lines(&full);
        std::ostringstream messages;
        const int status = runBatch(settings(FunctionCode::sphere, 5, output, 200, 1), formats,
                                    lines, messages, state);
        EXPECT_EQ(status, kBatchFailed);
        EXPECT_EQ(messages.str(), noSpace);
        EXPECT_EQ(full.taken(), kBatchHeader.substr(0, row.room));
        if (row.room < kBatchHeader.size()) {
            EXPECT_FALSE(fs::exists(output)) << "a report before any line";
            continue;
        }
        // The reports written with the line that failed, whole, and no more.
        const std::string reports = readFile(output);
        const auto reportLines = std::count(reports.begin(), reports.end(), '\n');
        EXPECT_EQ(reportLines % 4, 0);
        EXPECT_GE(reportLines, 4);
        EXPECT_LT(reportLines, 4 * 200) << "the batch went on";
    }
}

TEST(BatchProgress, TellsRunsDoneTimeTakenAndTimeLeft) {
    using std::chrono::seconds;
    struct Row {
        std::uint64_t done;
        std::uint64_t total;
        seconds elapsed;
        std::string line;
    };
    const Row rows[] = {
        {0, 30, seconds(0), "[....................] 0/30 runs, 0:00 elapsed"},
        {3, 30, seconds(5), "[##..................] 3/30 runs, 0:05 elapsed, about 0:45 left"},
        {29, 30, seconds(3599),
         "[###################.] 29/30 runs, 59:59 elapsed, about 2:04 left"},
        {30, 30, seconds(7384), "[####################] 30/30 runs, 2:03:04 elapsed"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(progressLine(row.done, row.total, row.elapsed), row.line);
    }
}

}  // namespace
}  // namespace corvane
