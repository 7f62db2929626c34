#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "control/entry_fields.h"
#include "control/memory_rule.h"
#include "control/run_recipe.h"
#include "engine/benchmarks.h"
#include "engine/generation.h"
#include "output/landscape_dots.h"
#include "output/results_file.h"

namespace corvane {

class ControlPanel;
class GenerationWatcher;
class JobRunner;
class FrameSink;
class RandomSource;
class RunHistory;
class Swarm;
class SwarmPlot;
class SystemFormats;
struct SwarmParams;

// The flags that drive a run, kept with the swarm for the life of the window.
struct RunFlags {
    std::int16_t stopFlag = 0;
    std::int16_t runFlag = 0;
    std::int16_t pauseFlag = 0;
    int iterCount = 0;  // the next generation's number; wider than 16 bits
};

// Everything the controller works on; owned by the window.
struct RunRecords {
    SwarmParams& params;
    Swarm& swarm;
    RunFlags& flags;
};

// A generation as the controller showed it, with its number.
struct ShownGeneration {
    int generation = 0;
    GenerationSummary summary;
};

// Appends a finished run's report; a message for the user when that fails.
using ReportWriter = std::function<std::optional<std::string>(const SwarmParams&, const Swarm&,
                                                              int nIter, const SystemFormats&)>;

// Reacts to the window being loaded, the six command buttons and the
// generation timer, and switches the controls between their idle, ready,
// running and paused sets.
//
// Run hands the scatter to the jobs, the scatter done hands over the first
// generation (the plot keeps the last run's picture until then, and for
// good if the swarm could not be allocated), and every generation shown
// hands over the next: the job draws its dots into the plot's next picture
// while the tick's wait runs, and the tick only shows it. On a job thread
// the controller's thread touches the swarm, the generator and the plot
// only while the thread is idle, and a generation not yet done when its
// tick comes shows at the first tick after; jobs run in place are done as
// soon as they are handed over.
class RunController {
public:
    // jobs computes the scatters and generations and must outlive the
    // controller's use of it. availableMemory is asked at every Set Para.
    // and Run; the system's figure unless a test pretends another.
    // writeReport appends to the results file unless a caller orders the
    // reports of several runs itself.
    RunController(ControlPanel& panel, RunRecords records, RandomSource& random, SwarmPlot& plot,
                  const SystemFormats& formats, JobRunner& jobs,
                  AvailableMemory availableMemory = memoryRoomNow,
                  ReportWriter writeReport = appendReport);

    // Every Run from now on scatters from seed; nullopt: from the clock.
    void fixSeed(std::optional<std::uint64_t> seed) { fixedSeed_ = seed; }
    // Every generation from now on is kept in history, which each Run
    // starts afresh; nullptr keeps none.
    void keepHistory(RunHistory* history) { history_ = history; }
    // Every generation from now on is shown to watcher too; nullptr: to none.
    void watchGenerations(GenerationWatcher* watcher) { watcher_ = watcher; }
    // The current or the last run, from its first Run on.
    const std::optional<RunRecipe>& lastRun() const { return lastRun_; }
    // The generation the labels show, from the first one shown on.
    const std::optional<ShownGeneration>& lastShown() const { return lastShown_; }
    // What a click in the function list, or the command line's choice, does.
    void chooseFunction(FunctionCode code);
    // Every generation shown from now on is handed to sink as well, which
    // must outlive the controller's use of it; nullptr: to none.
    void recordInto(FrameSink* sink) { recording_ = sink; }

    void onLoad();
    void onSetPara();
    void onRun();
    void onPauseContinue();
    void onStop();
    void onExit();
    void onAbout();
    void onTick();
    // One generation as a tick runs it, while the run is paused; it stays
    // paused. Nothing outside a pause. A generation still being computed
    // ahead is shown once it is done.
    void onStep();
    // The worker has news: the scatter or a generation has ended. Called on
    // the controller's thread, as often as the worker tells; extra calls do
    // nothing.
    void onEngineDone();

private:
    // Where the work handed to the worker stands.
    enum class Ahead { none, scattering, computing, ready };

    // Waits for a job given up by Stop, so the swarm is the controller's.
    void settleEngine();
    // The swarm's arrays and scatter for Run; the message when they could
    // not be allocated.
    std::optional<std::string> scatter(SwarmParams& params, std::uint64_t seed,
                                       const std::atomic<bool>* giveUp);
    GenerationSummary generate(const SwarmParams& params, int nIter,
                               const std::atomic<bool>* giveUp);
    // A new run's picture and history: the plot wiped, the history empty.
    void startPicture();
    // Hands the next generation to the jobs.
    void computeNext();
    // Takes in what the worker has finished.
    void catchUp();
    // Whether the next generation is in summary_.
    bool nextReady();
    // The rest of a tick: the picture, the history, the report, the labels
    // and the controls.
    void showGeneration();
    // Drops what was handed to the worker, which gives it up.
    void dropAhead();
    // The swarm does not fit or could not be allocated: back to idle with
    // the message.
    void abandonRun(const std::string& message);
    // The room there is plus what the last run's swarm holds.
    std::optional<MemoryRoom> memoryForASwarm() const;

    ControlPanel& panel_;
    RunRecords records_;
    RandomSource& random_;
    SwarmPlot& plot_;
    const SystemFormats& formats_;
    AvailableMemory availableMemory_;
    ReportWriter writeReport_;
    std::optional<std::uint64_t> fixedSeed_;
    // What the last accepted Set Para. read, for the recipe of the next Run.
    std::array<std::string, kEntryFields.size()> acceptedTexts_;
    SwarmParams accepted_;
    std::optional<RunRecipe> lastRun_;
    std::optional<ShownGeneration> lastShown_;
    RunHistory* history_ = nullptr;
    GenerationWatcher* watcher_ = nullptr;
    FrameSink* recording_ = nullptr;

    JobRunner& jobs_;
    Ahead ahead_ = Ahead::none;
    // The worker's copy of the run's parameters: the window may change its
    // own once Stop has given a job up that still runs.
    SwarmParams jobParams_;
    // Written by the worker's scatter; read once it is done.
    std::optional<std::string> scatterFailure_;
    GenerationSummary summary_;
    // The dots the generation in summary_ left, for the watcher; gathered
    // with it when a watcher was there as it was handed over.
    std::optional<LandscapeDots> nextDots_;
    // The recipe Run replaced, back if its scatter fails.
    std::optional<RunRecipe> previousRun_;
    // Steps asked for while the generation was still being computed.
    int stepsOwed_ = 0;
};

}  // namespace corvane
