#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/command_options.h"
#include "cli/exit_status.h"
#include "control/frame_sink.h"
#include "control/run_controller.h"

namespace corvane {

class SystemFormats;

struct BatchSettings {
    RunRequest request;
    std::uint64_t runs = 1;
    // The threads independent runs share; 0: every core the process may use.
    int threads = 0;
    // The history, IOH data and summary asked for.
    RecordPaths records;
    // Each run's recording, if any; empty: none.
    RecordingFactory record{};
};

// What a batch and whoever watches it share while it goes on.
struct BatchState {
    // The signal that asked the batch to stop, 0 while none has.
    std::atomic<int> stopSignal{0};
    // The runs whose lines are printed, in order from the first.
    std::atomic<std::uint64_t> finishedRuns{0};
    // Finished runs that wait for the writer, and the workers that wait
    // before their next run because enough runs wait already.
    std::atomic<std::uint64_t> heldRuns{0};
    std::atomic<int> waitingForWriter{0};
    // Held while a line or the progress line is written to the terminal.
    std::mutex terminal;
    // The progress line stands on the terminal and must be wiped before a
    // line goes there.
    bool progressShown = false;
};

// The exit statuses of a batch besides that of the stopping signal.
inline constexpr int kBatchSucceeded = kExitSucceeded;
inline constexpr int kBatchFailed = kExitFailed;
inline constexpr int kBatchRefused = kExitBadCommandLine;

// What may be finished or under way ahead of the writer, beyond one run a
// worker: a reader of the lines that stalls holds the runs back once
// either is reached, instead of letting them pile up in memory. The runs
// in one append are as many, so small reports still go in few appends.
inline constexpr std::uint64_t kRunsAheadOfTheWriter = 1024;
inline constexpr std::size_t kReportBytesAheadOfTheWriter = std::size_t{8} << 20;

// The header of the lines a batch prints, one per finished run.
inline constexpr std::string_view kBatchHeader =
    "run\tseed\tgenerations\tbest_fitness\tbest_particle\n";

// The line of run `run` (counted from 1) that started from seed and ended
// with last: the fields of kBatchHeader, the best fitness as the window's
// label shows it but with a point whatever the locale, for other programs
// to read.
std::string batchLine(std::uint64_t run, std::uint64_t seed, const ShownGeneration& last);

// Runs the window's controller without a window: the fields are checked as
// Set Para. checks them (a refusal goes to messages, status 2), then every
// run goes to its end and appends its report as the window would, in run
// order, and prints its line to lines. Small swarms share the threads run by
// run; a large one takes them all for itself. A stop signal ends the runs
// after the generations in progress: runs 1 to m keep their reports and
// lines, where m + 1 is the first run that had not finished, and nothing
// after them is written; the message names the seed to go on from. The
// results file stays open from the first report to the last. Lines that lines does not take (a
// full disk, a closed output) end the batch as a results file that fails
// does, status 1; a header it does not take, before any run. Returns the
// exit status.
//
// With records asked for, their files are opened before the first run (a
// file that cannot be, status 1 with nothing run) and written by the same
// writer, after each run's report and before its line; a batch that ran
// every one of its two or more runs ends with its summary on messages.
// With records.joinedHistory it runs nothing and writes no line: the summary
// is that of the runs the history holds, which must be the batch's.
int runBatch(const BatchSettings& settings, const SystemFormats& formats, std::ostream& lines,
             std::ostream& messages, BatchState& state);

}  // namespace corvane
