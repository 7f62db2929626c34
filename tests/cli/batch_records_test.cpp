#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/batch_run.h"
#include "cli/batch_summary.h"
#include "control/entry_fields.h"
#include "output/batch_history.h"
#include "output/number_format.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fixed_formats.h"
#include "tests/support/ioh_reader.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_locale.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        parts.push_back(part);
    }
    return parts;
}

// A history line as a reading program takes it.
struct HistoryLine {
    std::uint64_t run = 0;
    std::uint64_t seed = 0;
    int generation = 0;
    std::uint64_t evaluations = 0;
    double best = 0.0;
    int particle = 0;
    double mean = 0.0;
};

template <typename Number>
Number number(const std::string& text) {
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << "'" << text << "'";
    return value;
}

// The history's lines by run, after its header; a line that is not seven
// numbers with a point (a comma of the locale would make more fields) fails.
std::map<std::uint64_t, std::vector<HistoryLine>> historyRuns(const std::string& text) {
    std::map<std::uint64_t, std::vector<HistoryLine>> runs;
    std::vector<std::string> lines = split(text, '\n');
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) {
        return runs;
    }
    EXPECT_EQ(lines.front() + "\n", kBatchHistoryHeader);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = split(lines[i], ',');
        EXPECT_EQ(f.size(), 7U) << lines[i];
        if (f.size() != 7) {
            continue;
        }
        const HistoryLine line{number<std::uint64_t>(f[0]), number<std::uint64_t>(f[1]),
                               number<int>(f[2]),           number<std::uint64_t>(f[3]),
                               number<double>(f[4]),        number<int>(f[5]),
                               number<double>(f[6])};
        runs[line.run].push_back(line);
    }
    return runs;
}

// The batch's lines after the header, each cut into its fields.
std::vector<std::vector<std::string>> batchLines(const std::string& lines) {
    std::vector<std::vector<std::string>> rows;
    const std::vector<std::string> all = split(lines, '\n');
    for (std::size_t i = 1; i < all.size(); ++i) {
        rows.push_back(split(all[i], '\t'));
    }
    return rows;
}

struct BatchResult {
    int status = 0;
    std::string lines;
    std::string messages;
};

class BatchRecordsRun : public ::testing::Test {
protected:
    BatchSettings settings(std::uint64_t seed, std::uint64_t runs, const std::string& part = "") {
        BatchSettings s;
        s.request.function = FunctionCode::rastrigin;
        s.request.seed = seed;
        s.request.fieldTexts[entryIndex(Control::PopSizeText)] = "20";
        s.request.fieldTexts[entryIndex(Control::OutFileText)] =
            path(part + "psoutfil.txt").string();
        s.runs = runs;
        s.records.history = path(part + "history.csv").string();
        s.records.ioh = path(part + "ioh").string();
        s.records.summary = path(part + "summary.tsv").string();
        return s;
    }

    BatchResult run(const BatchSettings& s, BatchState& state) {
        std::ostringstream lines;
        std::ostringstream messages;
        const int status = runBatch(s, formats, lines, messages, state);
        return {status, lines.str(), messages.str()};
    }
    BatchResult run(const BatchSettings& s) {
        BatchState state;
        return run(s, state);
    }

    fs::path path(const std::string& name) const { return dir.path() / name; }

    ScratchDir dir{"corvane-records-"};
    FixedFormats formats;  // a comma, as the locale below
};

std::string joined(const std::vector<std::string>& faults) {
    std::string text;
    for (const std::string& fault : faults) {
        text += fault + "\n";
    }
    return text;
}

// The records' text is made by the writer on one thread, where a core is
// spare, and by the runs on all: the same bytes, and the runs held for the
// writer are let go again once their text is written.
TEST_F(BatchRecordsRun, TheWriterMakesTheSameRecordsAsTheRunsAndLetsThemGo) {
    std::vector<std::string> made;
    for (const int threads : {1, 0}) {
        SCOPED_TRACE(threads);
        const std::string part = std::to_string(threads) + "-";
        BatchSettings s = settings(7, 30, part);
        s.threads = threads;
        const BatchResult batch = run(s);
        ASSERT_EQ(batch.status, kBatchSucceeded) << batch.messages;
        made.push_back(readFile(path(part + "history.csv")));
    }
    EXPECT_EQ(made[0], made[1]);
    EXPECT_EQ(historyRuns(made[0]).size(), 30U);
}

// Each run's history ends where its line and its report do; best fitness
// never rises within a run; there is a line for every generation; and
// every number has a point, under a locale that writes a comma.
TEST_F(BatchRecordsRun, HistoryEndsAsEachRunsLineAndReportDo) {
    const TestLocale comma(kCommaLocale);
    ASSERT_TRUE(comma.active()) << comma.missing();
    const BatchResult batch = run(settings(5, 5));
    ASSERT_EQ(batch.status, kBatchSucceeded) << batch.messages;

    const auto rows = batchLines(batch.lines);
    ASSERT_EQ(rows.size(), 5U);
    const auto history = historyRuns(readFile(path("history.csv")));
    ASSERT_EQ(history.size(), 5U);
    const std::vector<std::string> reports = split(readFile(path("psoutfil.txt")), '\n');
    std::size_t lineCount = 0;
    int generations = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r + 1);
        const std::vector<std::string>& row = rows[r];
        ASSERT_EQ(row.size(), 5U);
        EXPECT_EQ(row[3].find(','), std::string::npos) << row[3];
        const std::vector<HistoryLine>& lines = history.at(r + 1);
        lineCount += lines.size();
        generations += number<int>(row[2]);
        for (std::size_t g = 0; g < lines.size(); ++g) {
            EXPECT_EQ(lines[g].run, r + 1);
            EXPECT_EQ(lines[g].seed, 5 + r);
            EXPECT_EQ(lines[g].generation, static_cast<int>(g + 1));
            EXPECT_EQ(lines[g].evaluations, 20 * (g + 1));
            if (g > 0) {
                EXPECT_LE(lines[g].best, lines[g - 1].best) << "generation " << g + 1;
            }
        }
        const HistoryLine& last = lines.back();
        EXPECT_EQ(std::to_string(last.seed), row[1]);
        EXPECT_EQ(std::to_string(last.generation), row[2]);
        EXPECT_EQ(formatGeneral(last.best), row[3]);
        EXPECT_EQ(std::to_string(last.particle), row[4]);
        // Each report's first line: "Iter: G" and "Best val: X" in the
        // locale's form.
        const std::string& first = reports[4 * r];
        EXPECT_NE(first.find("Iter: " + row[2] + " "), std::string::npos) << first;
        EXPECT_NE(first.find("Best val: " + formatGeneral(last.best, ',')), std::string::npos)
            << first;
    }
    EXPECT_EQ(lineCount, static_cast<std::size_t>(generations));

    const IohReading ioh = readIohFolder(path("ioh"));
    EXPECT_EQ(joined(ioh.faults), "");
    ASSERT_EQ(ioh.sets.size(), 1U);
    ASSERT_EQ(ioh.sets[0].runs.size(), 5U);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(ioh.sets[0].runs[r].evaluations, 20U * number<std::uint64_t>(rows[r][2]));
        EXPECT_EQ(ioh.sets[0].runs[r].best, history.at(r + 1).back().best);
    }

    EXPECT_NE(batch.messages.find("summary of 5 runs\n"), std::string::npos) << batch.messages;
    const std::vector<std::string> summary = split(readFile(path("summary.tsv")), '\n');
    ASSERT_EQ(summary.size(), 2U);
    EXPECT_EQ(summary[1].find(','), std::string::npos) << summary[1];
}

// A file that cannot be made is named with the reason before any run:
// status 1, no line, no report.
TEST_F(BatchRecordsRun, ARecordThatCannotBeMadeStopsTheBatchBeforeItsFirstRun) {
    fs::create_directory(path("folder"));
    struct Row {
        const char* what;
        void (*set)(BatchSettings&, const std::string&);
        std::string path;
        std::string message;
    };
    const std::string missing = path("missing").string();
    const Row rows[] = {
        {"history", [](BatchSettings& s, const std::string& p) { s.records.history = p; },
         missing + "/h.csv",
         "cannot write the history file '" + missing + "/h.csv': No such file or directory"},
        {"ioh", [](BatchSettings& s, const std::string& p) { s.records.ioh = p; }, missing + "/ioh",
         "cannot write the IOH folder '" + missing + "/ioh': No such file or directory"},
        {"summary", [](BatchSettings& s, const std::string& p) { s.records.summary = p; },
         path("folder").string(),
         "cannot write the summary file '" + path("folder").string() + "': Is a directory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        BatchSettings s = settings(5, 3);
        s.records = {};
        row.set(s, row.path);
        const BatchResult batch = run(s);
        EXPECT_EQ(batch.status, kBatchFailed);
        EXPECT_EQ(batch.messages, "corvane: " + row.message + "\n");
        EXPECT_EQ(batch.lines, "");
        EXPECT_FALSE(fs::exists(path("psoutfil.txt")));
    }
}

// A history that stops taking lines (a full disk) ends the batch with the
// message; the records keep the earlier batch's runs whole, and nothing of
// the runs that failed.
TEST_F(BatchRecordsRun, AFullDiskLeavesTheRecordsAsTheyWere) {
    BatchSettings s = settings(5, 3);
    s.records.summary.reset();
    ASSERT_EQ(run(s).status, kBatchSucceeded);
    const std::string history = readFile(path("history.csv"));
    const std::string data = readFile(path("ioh/data_f2/IOHprofiler_f2_DIM2_i1.dat"));
    const std::string info = readFile(path("ioh/IOHprofiler_f2_i1.info"));

    s.request.seed = 8;
    // Room for less than a run's history.
    const FileSizeLimit limit(history.size() + 2000);
    ASSERT_TRUE(limit.active());
    const BatchResult batch = run(s);
    EXPECT_EQ(batch.status, kBatchFailed);
    EXPECT_EQ(batch.messages, "corvane: cannot write the history file '" +
                                  path("history.csv").string() + "': File too large\n");
    EXPECT_EQ(batchLines(batch.lines).size(), 0U);
    EXPECT_EQ(readFile(path("history.csv")), history);
    EXPECT_EQ(readFile(path("ioh/data_f2/IOHprofiler_f2_DIM2_i1.dat")), data);
    EXPECT_EQ(readFile(path("ioh/IOHprofiler_f2_i1.info")), info);
}

// A stopped batch's records hold whole runs, those of its lines, and no
// summary.
TEST_F(BatchRecordsRun, AStopLeavesWholeRunsAndNoSummary) {
    BatchSettings s = settings(99, 100000);
    s.request.fieldTexts[entryIndex(Control::MaxIterText)] = "50";
    BatchState state;
    std::atomic<bool> over{false};
    std::jthread stopper([&state, &over] {
        while (state.finishedRuns.load() < 5 && !over) {
            std::this_thread::yield();
        }
        state.stopSignal = SIGINT;
    });
    const BatchResult batch = run(s, state);
    over = true;
    stopper.join();
    EXPECT_EQ(batch.status, 128 + SIGINT);
    const auto rows = batchLines(batch.lines);
    const auto history = historyRuns(readFile(path("history.csv")));
    ASSERT_EQ(history.size(), rows.size());
    for (const auto& row : rows) {
        const auto& lines = history.at(number<std::uint64_t>(row[0]));
        EXPECT_EQ(lines.size(), 50U);
        EXPECT_EQ(formatGeneral(lines.back().best), row[3]);
    }
    const IohReading ioh = readIohFolder(path("ioh"));
    EXPECT_EQ(joined(ioh.faults), "");
    ASSERT_EQ(ioh.sets.size(), 1U);
    EXPECT_EQ(ioh.sets[0].runs.size(), rows.size());
    EXPECT_EQ(batch.messages.find("summary"), std::string::npos) << batch.messages;
    EXPECT_EQ(readFile(path("summary.tsv")), summaryHeader());
}

// The shell's answer to the commands, run in folder.
int shell(const fs::path& folder, const std::string& commands) {
    return std::system(("cd '" + folder.string() + "' && " + commands).c_str());
}

// A sweep split into batches from the next seeds, joined as the manual
// shows, gives what one batch gives: the history with the runs numbered on,
// the IOH data with the parts' files one after the other.
TEST_F(BatchRecordsRun, SplitPartsJoinedAsTheManualShowsAreOneBatch) {
    const BatchResult whole = run(settings(1000, 6));
    ASSERT_EQ(whole.status, kBatchSucceeded);
    for (int part = 1; part <= 3; ++part) {
        BatchSettings s = settings(1000 + 2 * static_cast<std::uint64_t>(part - 1), 2,
                                   "part-" + std::to_string(part) + "-");
        s.records.ioh = path("part-" + std::to_string(part)).string();
        ASSERT_EQ(run(s).status, kBatchSucceeded);
    }
    ASSERT_EQ(shell(dir.path(),
                    "awk -F, -v OFS=, 'FNR == 1 { if (NR == 1) print; next }"
                    " { key = FILENAME \",\" $1; if (key != last) { last = key; ++n }"
                    " $1 = n; print }' $(seq -f part-%g-history.csv 1 3) > joined.csv"),
              0);
    EXPECT_EQ(readFile(path("joined.csv")), readFile(path("history.csv")));

    // The joined history's summary is the one batch's, table and line.
    BatchSettings summarised = settings(1000, 6);
    summarised.records = {};
    summarised.records.joinedHistory = path("joined.csv").string();
    summarised.records.summary = path("joined-summary.tsv").string();
    const BatchResult joinedHistory = run(summarised);
    ASSERT_EQ(joinedHistory.status, kBatchSucceeded) << joinedHistory.messages;
    EXPECT_EQ(joinedHistory.lines, "");
    EXPECT_EQ(joinedHistory.messages, whole.messages);
    EXPECT_EQ(readFile(path("joined-summary.tsv")), readFile(path("summary.tsv")));
    // A history of other runs is refused.
    summarised.runs = 7;
    const BatchResult tooFew = run(summarised);
    EXPECT_EQ(tooFew.status, kBatchFailed);
    EXPECT_EQ(tooFew.messages, "corvane: the history file '" + path("joined.csv").string() +
                                   "' does not hold runs 1 to 7 from seed 1000: it holds 6\n");
    summarised.runs = 6;
    summarised.request.seed = 1001;
    EXPECT_NE(run(summarised).messages.find("run 1 from seed 1000 comes where run 1 should"),
              std::string::npos);

    ASSERT_EQ(shell(dir.path(),
                    "mkdir -p joined/data_f2 && for p in $(seq 1 3); do"
                    " cat part-$p/IOHprofiler_f2_i1.info >> joined/IOHprofiler_f2_i1.info"
                    " && cat part-$p/data_f2/IOHprofiler_f2_DIM2_i1.dat"
                    " >> joined/data_f2/IOHprofiler_f2_DIM2_i1.dat; done"),
              0);
    const IohReading one = readIohFolder(path("ioh"));
    const IohReading parts = readIohFolder(path("joined"));
    EXPECT_EQ(joined(parts.faults), "");
    ASSERT_EQ(one.sets.size(), 1U);
    ASSERT_EQ(parts.sets.size(), 1U);
    EXPECT_EQ(parts.sets[0].settingsLine, one.sets[0].settingsLine);
    ASSERT_EQ(parts.sets[0].runs.size(), 6U);
    for (std::size_t r = 0; r < 6; ++r) {
        EXPECT_EQ(parts.sets[0].runs[r].evaluations, one.sets[0].runs[r].evaluations);
        EXPECT_EQ(parts.sets[0].runs[r].best, one.sets[0].runs[r].best);
    }
    EXPECT_EQ(readFile(path("joined/data_f2/IOHprofiler_f2_DIM2_i1.dat")),
              readFile(path("ioh/data_f2/IOHprofiler_f2_DIM2_i1.dat")));
}

}  // namespace
}  // namespace corvane
