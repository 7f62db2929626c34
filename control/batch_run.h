#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <ostream>

#include "control/command_options.h"
#include "control/exit_status.h"

namespace corvane {

class SystemFormats;

struct BatchSettings {
    RunRequest request;
    std::uint64_t runs = 1;
    // The threads independent runs share; 0: every core the process may use.
    int threads = 0;
};

// What a batch and whoever watches it share while it goes on.
struct BatchState {
    // The signal that asked the batch to stop, 0 while none has.
    std::atomic<int> stopSignal{0};
    std::atomic<std::uint64_t> finishedRuns{0};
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

// The header of the lines a batch prints, one per finished run.
inline constexpr std::string_view kBatchHeader =
    "run\tseed\tgenerations\tbest_fitness\tbest_particle\n";

// Runs the window's controller without a window: the fields are checked as
// Set Para. checks them (a refusal goes to messages, status 2), then every
// run goes to its end and appends its report as the window would, in run
// order, and prints its line to lines. Small swarms share the threads run by
// run; a large one takes them all for itself. A stop signal ends the runs
// after the generations in progress: the finished runs keep their reports
// and lines, the others write nothing. Lines that lines does not take (a
// full disk, a closed output) end the batch as a results file that fails
// does, status 1; a header it does not take, before any run. Returns the
// exit status.
int runBatch(const BatchSettings& settings, const SystemFormats& formats, std::ostream& lines,
             std::ostream& messages, BatchState& state);

}  // namespace corvane
