#include "control/run_controller.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "control/control_panel.h"
#include "control/entry_fields.h"
#include "control/field_messages.h"
#include "control/field_parsing.h"
#include "control/frame_sink.h"
#include "control/generation_watcher.h"
#include "control/memory_rule.h"
#include "engine/benchmarks.h"
#include "engine/generation.h"
#include "engine/job_thread.h"
#include "engine/param_ranges.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "output/number_format.h"
#include "output/results_file.h"
#include "output/run_history.h"
#include "output/swarm_plot.h"
#include "output/system_formats.h"

namespace corvane {

namespace {

// The events that switch the controls; the load set is the window's design.
enum class Column : std::size_t { accepted, run, pauseContinue, stop, tickEnd, count };

enum class Cell { off, on, unchanged };

struct ControlRow {
    std::span<const Control> controls;
    std::array<Cell, static_cast<std::size_t>(Column::count)> cells;
};

constexpr Control kSetPara[]{Control::cmdStart};
constexpr Control kRun[]{Control::cmdSwarm};
constexpr Control kPause[]{Control::cmdPause};
constexpr Control kStop[]{Control::cmdStop};
constexpr Control kExit[]{Control::cmdExit};
constexpr Control kAbout[]{Control::cmdHelp};
// The entry fields and the function list, in layout order.
constexpr auto kFields = [] {
    std::array<Control, kEntryFields.size() + 1> fields{};
    std::ranges::transform(kEntryFields, fields.begin(), &EntryField::id);
    fields.back() = Control::List_fun;
    std::ranges::sort(fields);
    return fields;
}();

constexpr Cell on = Cell::on;
constexpr Cell off = Cell::off;
constexpr Cell keep = Cell::unchanged;

// Set Para. is accepted only when idle, where Pause is off and Exit and
// About are on, so leaving them unchanged keeps them so. Stop leaves its
// own button on; only the end of a run turns it off.
constexpr std::array<ControlRow, 7> kControlSets{{
    // columns: Set Para. accepted, Run, Pause or Continue, Stop, tick ending a run
    {kSetPara, {{off, off, off, on, on}}},
    {kRun, {{on, off, off, off, off}}},
    {kPause, {{keep, on, on, off, off}}},
    {kStop, {{on, on, on, on, off}}},
    {kExit, {{keep, off, off, on, on}}},
    {kAbout, {{keep, off, on, on, on}}},
    {kFields, {{off, off, off, on, on}}},
}};

void applyColumn(ControlPanel& panel, Column column) {
    for (const ControlRow& row : kControlSets) {
        const Cell cell = row.cells[static_cast<std::size_t>(column)];
        if (cell == Cell::unchanged) {
            continue;
        }
        for (const Control control : row.controls) {
            panel.setEnabled(control, cell == Cell::on);
        }
    }
}

constexpr int kTickMilliseconds = 50;

}  // namespace

RunController::RunController(ControlPanel& panel, RunRecords records, RandomSource& random,
                             SwarmPlot& plot, const SystemFormats& formats, JobRunner& jobs,
                             AvailableMemory availableMemory, ReportWriter writeReport)
    : panel_(panel),
      records_(records),
      random_(random),
      plot_(plot),
      formats_(formats),
      availableMemory_(std::move(availableMemory)),
      writeReport_(std::move(writeReport)),
      jobs_(jobs) {}

void RunController::onLoad() {
    panel_.setTimerInterval(kTickMilliseconds);
    records_.params.funType = static_cast<std::int16_t>(FunctionCode::none);
}

void RunController::chooseFunction(FunctionCode code) {
    records_.params.funType = static_cast<std::int16_t>(code);
}

void RunController::onSetPara() {
    // A run given up by Stop gives its arrays back before the memory rule
    // measures, and before Run allocates the next.
    settleEngine();
    const ParsedFields parsed = parseFields(panel_, records_.params);
    if (parsed.error) {
        panel_.showMessage(parsed.error->message);
        panel_.focusField(parsed.error->field);
        return;
    }
    if (parsed.params->funType == static_cast<std::int16_t>(FunctionCode::none)) {
        records_.params = *parsed.params;
        panel_.showMessage("Please select a function!");
        return;
    }
    if (const auto violation = checkRanges(*parsed.params)) {
        panel_.showMessage(rangeMessage(*violation, formats_.decimalSeparator()));
        panel_.focusField(entryField(violation->param).id);
        return;
    }
    if (const auto refusal = memoryRefusal(*parsed.params, memoryForASwarm())) {
        panel_.showMessage(*refusal);
        panel_.focusField(Control::PopSizeText);
        return;
    }
    records_.params = *parsed.params;
    accepted_ = *parsed.params;
    std::ranges::transform(kEntryFields, acceptedTexts_.begin(),
                           [this](const EntryField& field) { return panel_.fieldText(field.id); });
    records_.flags = RunFlags{.stopFlag = 0, .runFlag = 1, .pauseFlag = 0, .iterCount = 1};
    applyColumn(panel_, Column::accepted);
    // Pause then Stop would otherwise leave "Continue..." on the next run's button.
    panel_.setPauseCaption("Pause");
}

std::optional<MemoryRoom> RunController::memoryForASwarm() const {
    std::optional<MemoryRoom> available = availableMemory_();
    const Swarm& swarm = records_.swarm;
    if (!available || swarm.popSize() == 0) {
        return available;
    }
    // Run gives the last run's arrays back before it takes the new ones,
    // to the system and to the control group that counts them alike.
    const std::uint64_t held = swarmBytes(swarm.popSize(), swarm.dimension());
    available->bytes +=
        std::min(held, std::numeric_limits<std::uint64_t>::max() - available->bytes);
    return available;
}

void RunController::settleEngine() { jobs_.wait(); }

std::optional<std::string> RunController::scatter(SwarmParams& params, std::uint64_t seed,
                                                  const std::atomic<bool>* giveUp) {
    try {
        initialise(params, records_.swarm, random_, seed, Parallelism{.giveUp = giveUp});
    } catch (const std::bad_alloc&) {
        return allocationFailure(params);
    } catch (const std::length_error&) {
        return allocationFailure(params);
    }
    return std::nullopt;
}

GenerationSummary RunController::generate(const SwarmParams& params, int nIter,
                                          const std::atomic<bool>* giveUp) {
    return oneg(params, records_.swarm, random_, plot_, nIter, Parallelism{.giveUp = giveUp});
}

void RunController::onRun() {
    applyColumn(panel_, Column::run);
    // Other programs may have taken memory since Set Para.; with overcommit
    // the allocation would still succeed and the system end us later.
    if (const auto refusal = memoryRefusal(records_.params, memoryForASwarm())) {
        abandonRun(*refusal);
        return;
    }
    const std::uint64_t seed = fixedSeed_.value_or(clockSeed());
    previousRun_ = lastRun_;
    lastRun_ = RunRecipe{acceptedTexts_, accepted_, seed};
    jobParams_ = records_.params;
    ahead_ = Ahead::scattering;
    panel_.setTimerEnabled(true);
    panel_.setWaitingForScatter(true);
    // The scatter alone: the plot and the history keep the last run until
    // the swarm is there, and the first generation is handed over then.
    jobs_.start([this, seed](const std::atomic<bool>& giveUp) {
        scatterFailure_ = scatter(jobParams_, seed, &giveUp);
    });
    // Jobs run in place are done already.
    catchUp();
}

void RunController::startPicture() {
    if (history_ != nullptr) {
        history_->clear();
    }
    plot_.setScale(records_.params.maxP);
    plot_.clear();
    plot_.present();
}

void RunController::abandonRun(const std::string& message) {
    // Idle as after Stop, the fields still holding what was typed.
    records_.flags.stopFlag = 1;
    records_.flags.runFlag = 0;
    applyColumn(panel_, Column::stop);
    panel_.showMessage(message);
    panel_.focusField(Control::PopSizeText);
}

void RunController::onPauseContinue() {
    RunFlags& flags = records_.flags;
    const bool continuing = flags.pauseFlag != 0;
    flags.pauseFlag = continuing ? 0 : 1;
    flags.runFlag = continuing ? 1 : 0;
    // A step still owed is the next tick's to show.
    stepsOwed_ = 0;
    panel_.setTimerEnabled(continuing);
    panel_.setPauseCaption(continuing ? "Pause" : "Continue...");
    applyColumn(panel_, Column::pauseContinue);
}

void RunController::onStop() {
    records_.flags.stopFlag = 1;
    records_.flags.runFlag = 0;
    panel_.setTimerEnabled(false);
    dropAhead();
    applyColumn(panel_, Column::stop);
}

void RunController::dropAhead() {
    jobs_.giveUp();
    if (ahead_ == Ahead::scattering) {
        panel_.setWaitingForScatter(false);
    }
    ahead_ = Ahead::none;
    stepsOwed_ = 0;
}

void RunController::onExit() {
    // No thread of the engine may outlive the window.
    dropAhead();
    jobs_.stop();
    panel_.endProgram();
}

void RunController::onAbout() { panel_.showAbout(); }

void RunController::computeNext() {
    ahead_ = Ahead::computing;
    jobs_.start([this, nIter = records_.flags.iterCount,
                 gather = watcher_ != nullptr](const std::atomic<bool>& giveUp) {
        summary_ = generate(jobParams_, nIter, &giveUp);
        nextDots_.reset();
        if (gather && !giveUp.load(std::memory_order_relaxed)) {
            nextDots_ = dotsOf(jobParams_, records_.swarm);
        }
    });
}

void RunController::catchUp() {
    if (ahead_ == Ahead::scattering && jobs_.done()) {
        panel_.setWaitingForScatter(false);
        // With the dimension the function may have fixed.
        records_.params = jobParams_;
        if (scatterFailure_) {
            ahead_ = Ahead::none;
            lastRun_ = previousRun_;
            panel_.setTimerEnabled(false);
            abandonRun(*scatterFailure_);
            return;
        }
        startPicture();
        computeNext();
    }
    if (ahead_ == Ahead::computing && jobs_.done()) {
        ahead_ = Ahead::ready;
    }
}

bool RunController::nextReady() {
    catchUp();
    if (ahead_ != Ahead::ready) {
        return false;
    }
    ahead_ = Ahead::none;
    return true;
}

void RunController::onTick() {
    panel_.setTimerEnabled(false);
    if (nextReady()) {
        showGeneration();
        return;
    }
    // Still being computed: the first tick after it is done shows it.
    if (records_.flags.runFlag == 1) {
        panel_.setTimerEnabled(true);
    }
}

void RunController::showGeneration() {
    RunFlags& flags = records_.flags;
    const GenerationSummary summary = summary_;
    plot_.present();
    if (history_ != nullptr) {
        Swarm& swarm = records_.swarm;
        history_->record(flags.iterCount, summary.bestValue, summary.bestIndex,
                         {&swarm.fitness(1), static_cast<std::size_t>(swarm.popSize())});
    }
    if (watcher_ != nullptr) {
        // A watcher that came while the generation was computed has them
        // gathered here.
        std::optional<LandscapeDots> dots = std::exchange(nextDots_, std::nullopt);
        if (!dots) {
            dots = dotsOf(records_.params, records_.swarm);
        }
        watcher_->generationShown(records_.params, std::move(*dots), flags.iterCount, summary);
    }
    // After the watcher: a recording of the landscape shows the dots it took.
    if (recording_ != nullptr) {
        const BenchmarkFunction* function = findFunction(records_.params.funType);
        recording_->generationShown({function != nullptr ? function->caption : std::string_view{},
                                     flags.iterCount, summary.bestValue});
    }
    std::optional<std::string> writeError;
    if (summary.terminated) {
        writeError = writeReport_(records_.params, records_.swarm, flags.iterCount, formats_);
        flags.stopFlag = 1;
    }
    // Where a generation's summary is handed out, to the labels and to
    // whoever asks for it after.
    lastShown_ = ShownGeneration{flags.iterCount, summary};
    panel_.setDisplay(Display::Label_gen, std::to_string(flags.iterCount));
    panel_.setDisplay(Display::Label_bfit,
                      formatGeneral(summary.bestValue, formats_.decimalSeparator()));
    panel_.setDisplay(Display::Label_binx, std::to_string(summary.bestIndex));
    flags.iterCount += 1;
    if (flags.stopFlag == 1) {
        applyColumn(panel_, Column::tickEnd);
        flags.runFlag = 0;
        stepsOwed_ = 0;
    } else {
        // Read what this generation left before the next one changes it.
        computeNext();
    }
    if (writeError) {
        // Shown over the finished run's labels and idle controls.
        panel_.showMessage(*writeError);
    }
    if (flags.runFlag == 1) {
        panel_.setTimerEnabled(true);
    }
}

void RunController::onStep() {
    const RunFlags& flags = records_.flags;
    // A paused tick does not re-arm the timer, so the run stays paused.
    if (flags.pauseFlag == 0 || flags.stopFlag != 0) {
        return;
    }
    if (nextReady()) {
        showGeneration();
    } else {
        ++stepsOwed_;
    }
}

void RunController::onEngineDone() {
    catchUp();
    const RunFlags& flags = records_.flags;
    if (stepsOwed_ > 0 && ahead_ == Ahead::ready && flags.pauseFlag != 0 && flags.stopFlag == 0) {
        --stepsOwed_;
        ahead_ = Ahead::none;
        showGeneration();
    }
}

}  // namespace corvane
