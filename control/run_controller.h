#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "control/entry_fields.h"
#include "control/memory_rule.h"
#include "control/run_recipe.h"
#include "output/results_file.h"

namespace corvane {

class ControlPanel;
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

// Appends a finished run's report; a message for the user when that fails.
using ReportWriter = std::function<std::optional<std::string>(const SwarmParams&, const Swarm&,
                                                              int nIter, const SystemFormats&)>;

// Reacts to the window being loaded, the six command buttons and the
// generation timer, and switches the controls between their idle, ready,
// running and paused sets.
class RunController {
public:
    // availableMemory is asked at every Set Para. and Run; the system's figure unless
    // a test pretends another. writeReport appends to the results file unless a
    // caller orders the reports of several runs itself.
    RunController(ControlPanel& panel, RunRecords records, RandomSource& random, SwarmPlot& plot,
                  const SystemFormats& formats,
                  AvailableMemory availableMemory = systemAvailableMemory,
                  ReportWriter writeReport = appendReport);

    // Every Run from now on scatters from seed; nullopt: from the clock.
    void fixSeed(std::optional<std::uint64_t> seed) { fixedSeed_ = seed; }
    // Every generation from now on is kept in history, which each Run
    // starts afresh; nullptr keeps none.
    void keepHistory(RunHistory* history) { history_ = history; }
    // The current or the last run, from its first Run on.
    const std::optional<RunRecipe>& lastRun() const { return lastRun_; }

    void onLoad();
    void onSetPara();
    void onRun();
    void onPauseContinue();
    void onStop();
    void onExit();
    void onAbout();
    void onTick();
    // One generation as a tick runs it, while the run is paused; it stays
    // paused. Nothing outside a pause.
    void onStep();

private:
    // The swarm does not fit or could not be allocated: back to idle with
    // the message.
    void abandonRun(const std::string& message);
    // What the system has available plus what the last run's swarm holds.
    std::optional<std::uint64_t> memoryForASwarm() const;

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
    RunHistory* history_ = nullptr;
};

}  // namespace corvane
