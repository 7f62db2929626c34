// The controller with an engine worker: every generation computed one
// ahead, off the controller's thread, shows what the same run computed in
// place shows, tick by tick; Pause keeps it, Stop gives it up.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "control/control_panel.h"
#include "control/generation_watcher.h"
#include "control/run_controller.h"
#include "engine/benchmarks.h"
#include "engine/job_thread.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "output/landscape_dots.h"
#include "output/plot_surface.h"
#include "output/results_file.h"
#include "output/swarm_plot.h"
#include "tests/support/controller_rig.h"
#include "tests/support/fixed_seed_random.h"
#include "tests/support/recording_panel.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Holds every draw of the generator while it is closed, so a test decides
// when the generation in hand may go on.
class Gate {
public:
    void close() { closed_.store(true); }
    void open() {
        const std::lock_guard lock(mutex_);
        closed_.store(false);
        changed_.notify_all();
    }
    void pass() {
        if (!closed_.load()) {
            return;
        }
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !closed_.load(); });
        --held_;
    }
    // Until a draw is held at the gate.
    void waitUntilHolding() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_ > 0; });
    }

private:
    std::atomic<bool> closed_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
};

// The program's generator behind the gate: the same draws, however they
// are taken.
class GatedRandom final : public RandomSource {
public:
    GatedRandom(std::unique_ptr<RandomSource> inner, std::shared_ptr<Gate> gate)
        : inner_(std::move(inner)), gate_(std::move(gate)) {}

    void seed(std::uint64_t value) override { inner_->seed(value); }
    float uniform() override {
        gate_->pass();
        return inner_->uniform();
    }
    void fill(std::span<float> out) override {
        gate_->pass();
        inner_->fill(out);
    }
    std::span<const float> take(std::span<float> scratch) override {
        gate_->pass();
        return inner_->take(scratch);
    }
    void discard(std::uint64_t count) override { inner_->discard(count); }
    std::unique_ptr<RandomSource> ahead(std::uint64_t offset) const override {
        return std::make_unique<GatedRandom>(inner_->ahead(offset), gate_);
    }

private:
    std::unique_ptr<RandomSource> inner_;
    std::shared_ptr<Gate> gate_;
};

// The rig's surface, keeping every dot in the order it is drawn.
CountingSurface keepingEveryDot() {
    CountingSurface surface;
    surface.keepDots = true;
    return surface;
}

// The rig's records, panel and formats around a controller that computes
// ahead on its worker, or in place for the comparison.
struct AheadRig {
    explicit AheadRig(bool ahead = true)
        : runner(ahead ? static_cast<JobRunner&>(worker) : inPlace) {
        controller.fixSeed(ControllerRig::kSeed);
        controller.onLoad();
    }
    ~AheadRig() {
        worker.stop();
        std::error_code ignored;
        fs::remove(resultsPath, ignored);
    }
    AheadRig(const AheadRig&) = delete;
    AheadRig& operator=(const AheadRig&) = delete;

    void fields(int popSize, int dimension, int gloLoc, int maxIter) {
        panel.fields[Control::PopSizeText] = std::to_string(popSize);
        panel.fields[Control::DimensionText] = std::to_string(dimension);
        panel.fields[Control::GloLocText] = std::to_string(gloLoc);
        panel.fields[Control::MaxIterText] = std::to_string(maxIter);
    }
    void setParaAndRun(FunctionCode code) {
        params.funType = static_cast<std::int16_t>(code);
        controller.onSetPara();
        ASSERT_TRUE(panel.messages.empty()) << panel.messages.front();
        controller.onRun();
    }
    // What the window does once the worker tells: handled here at once,
    // after waiting for it, until nothing is left in hand.
    void settle() {
        do {
            worker.wait();
            controller.onEngineDone();
        } while (!worker.done());
    }
    // A tick of the armed timer once the worker is done.
    bool tick() {
        settle();
        if (!panel.timerEnabled) {
            return false;
        }
        controller.onTick();
        return true;
    }
    int tickUntilIdle() {
        int ticks = 0;
        while (ticks < 1000 && tick()) {
            ++ticks;
        }
        return ticks;
    }
    std::string generation() const { return panel.label(Display::Label_gen); }
    std::string results() const { return readFile(resultsPath); }

    fs::path resultsPath = ControllerRig::freshResultsPath();
    fakes::RecordingPanel panel{resultsPath.string()};
    SwarmParams params;
    Swarm swarm;
    RunFlags flags;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    GatedRandom random{std::make_unique<FixedSeedRandom>(), gate};
    CountingSurface surface = keepingEveryDot();
    SwarmPlot plot{surface};
    FixedFormats formats;
    // What the system has available, and the room the control group leaves.
    std::optional<std::uint64_t> availableMemory = std::uint64_t{1} << 40;
    std::optional<std::uint64_t> groupRoom;
    // At every measure of the memory: whether the worker had no job in hand.
    std::vector<bool> idleWhenMeasured;
    // Constructed before the controller that uses it, stopped before the
    // rest goes.
    JobThread worker{"corvane-test"};
    JobsInPlace inPlace;
    JobRunner& runner;
    RunController controller{
        panel, RunRecords{params, swarm, flags}, random, plot, formats, runner, [this] {
            idleWhenMeasured.push_back(worker.done());
            return tightestRoom(availableMemory, groupRoom);
        }};
};

// The labels shown at every tick, in order.
std::vector<std::string> labelsOf(const fakes::RecordingPanel& panel) {
    std::vector<std::string> labels;
    for (const std::string& event : panel.events) {
        if (event.starts_with("Label_")) {
            labels.push_back(event);
        }
    }
    return labels;
}

// Computed ahead or in place, a run gives the same controls, labels and
// timer calls in the same order, the same dots, pictures and report, on one
// thread and split into parts: the run ahead differs in nothing the window
// shows or writes.
TEST(ComputedAhead, ShowsWhatTheRunInPlaceShows) {
    struct Case {
        const char* name;
        FunctionCode function;
        int popSize;
        int dimension;
        int gloLoc;
        int maxIter;
        const char* minError;
    };
    const Case cases[] = {
        {"defaults, Sphere 40 x 2", FunctionCode::sphere, 40, 2, 0, 2000, "0.00001"},
        {"Rastrigin 200 x 30 ring", FunctionCode::rastrigin, 200, 30, 2, 40, "0"},
        {"Griewank 1000 x 30 ring, in parts", FunctionCode::griewank, 1000, 30, 4, 25, "0"},
        // Its own dimension, 2, goes into the report for the 5 typed.
        {"Shaffer F6, ends below Min Error", FunctionCode::schafferF6, 20, 5, 0, 2000, "0.001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AheadRig inPlace(false);
        AheadRig ahead(true);
        for (AheadRig* rig : {&inPlace, &ahead}) {
            rig->fields(c.popSize, c.dimension, c.gloLoc, c.maxIter);
            rig->panel.fields[Control::MinErrorText] = c.minError;
            rig->setParaAndRun(c.function);
            rig->tickUntilIdle();
        }
        ASSERT_FALSE(inPlace.results().empty());
        EXPECT_EQ(ahead.panel.events, inPlace.panel.events);
        EXPECT_EQ(labelsOf(ahead.panel), labelsOf(inPlace.panel));
        EXPECT_EQ(ahead.results(), inPlace.results());
        EXPECT_EQ(ahead.surface.presents, inPlace.surface.presents);
        EXPECT_EQ(ahead.surface.backgrounds, inPlace.surface.backgrounds);
        EXPECT_EQ(ahead.surface.kept.size(), inPlace.surface.kept.size());
        EXPECT_TRUE(ahead.surface.kept == inPlace.surface.kept) << "the dots differ";
        EXPECT_EQ(snapshot(ahead.flags), snapshot(inPlace.flags));
        EXPECT_EQ(ahead.params.dimension, inPlace.params.dimension);
    }
}

// Run hands the scatter and the first generation to the worker and the
// panel shows the wait until the scatter is done; once the tick has shown
// generation n, n + 1 is computed before the next tick asks for it.
TEST(ComputedAhead, TheNextGenerationIsComputedBeforeItsTick) {
    AheadRig rig;
    rig.fields(100, 200, 2, 10);
    rig.gate->close();
    rig.setParaAndRun(FunctionCode::rosenbrock);
    EXPECT_TRUE(rig.panel.waitingForScatter);
    EXPECT_TRUE(rig.panel.timerEnabled) << "the first tick comes 50 ms after Run";
    rig.gate->open();
    rig.settle();
    EXPECT_FALSE(rig.panel.waitingForScatter);
    EXPECT_EQ(rig.panel.scatterWaits, 1);

    // Generation 2 is held at its first draw, before it moves anybody.
    rig.gate->close();
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.generation(), "1");
    rig.gate->waitUntilHolding();
    constexpr std::ptrdiff_t kCells = std::ptrdiff_t{100} * 200;
    const std::vector<float> shown(rig.swarm.posRow(1), rig.swarm.posRow(1) + kCells);
    rig.gate->open();
    rig.worker.wait();
    EXPECT_NE(std::vector<float>(rig.swarm.posRow(1), rig.swarm.posRow(1) + kCells), shown)
        << "generation 2 has moved the swarm";
    EXPECT_EQ(rig.generation(), "1") << "but is not shown before its tick";
}

// A generation not yet done when its tick comes holds nothing up: the tick
// shows nothing and re-arms the timer, and the first tick after it is done
// shows it.
TEST(ComputedAhead, AGenerationNotDoneAtItsTickShowsAtTheFirstTickAfter) {
    AheadRig inPlace(false);
    inPlace.fields(60, 500, 2, 4);
    inPlace.setParaAndRun(FunctionCode::rastrigin);
    inPlace.tickUntilIdle();

    AheadRig rig;
    rig.fields(60, 500, 2, 4);
    rig.setParaAndRun(FunctionCode::rastrigin);
    ASSERT_TRUE(rig.tick());
    rig.settle();
    rig.gate->close();
    ASSERT_TRUE(rig.tick());  // shows 2 and hands 3 over, which the gate holds
    rig.gate->waitUntilHolding();
    const auto labels = rig.panel.labels;
    rig.panel.events.clear();

    rig.controller.onTick();
    EXPECT_EQ(rig.panel.labels, labels);
    EXPECT_EQ(rig.panel.events, (std::vector<std::string>{"timer off", "timer on"}));

    rig.gate->open();
    EXPECT_EQ(rig.tickUntilIdle(), 2);
    const std::vector<std::string> all = labelsOf(inPlace.panel);
    ASSERT_EQ(all.size(), 12U);
    EXPECT_EQ(labelsOf(rig.panel), std::vector<std::string>(all.begin() + 6, all.end()));
    EXPECT_EQ(rig.results(), inPlace.results());
}

// Stop during a generation answers at once: the controls are idle while
// the generation still runs. The generation then gives up, its dots never
// reach the picture and no report is written; the next run goes on as
// usual.
TEST(ComputedAhead, StopGivesUpTheGenerationInHandAndWritesNothing) {
    AheadRig rig;
    // A part of each thread spans several slices.
    rig.fields(200, 8192, 2, 5);
    rig.setParaAndRun(FunctionCode::sphere);
    ASSERT_TRUE(rig.tick());
    rig.settle();
    rig.gate->close();
    ASSERT_TRUE(rig.tick());
    rig.gate->waitUntilHolding();
    const std::size_t dots = rig.surface.kept.size();
    const int presents = rig.surface.presents;
    const auto labels = rig.panel.labels;

    rig.controller.onStop();

    EXPECT_FALSE(rig.worker.done()) << "the generation is still held";
    EXPECT_TRUE(rig.panel.enabled.at(Control::cmdStart));
    EXPECT_FALSE(rig.panel.timerEnabled);
    EXPECT_EQ(snapshot(rig.flags), (FlagsSnapshot{1, 0, 0, 3}));
    rig.gate->open();
    rig.settle();
    EXPECT_EQ(rig.surface.kept.size(), dots);
    EXPECT_EQ(rig.surface.presents, presents);
    EXPECT_EQ(rig.panel.labels, labels);
    EXPECT_FALSE(fs::exists(rig.resultsPath));

    rig.fields(20, 2, 0, 3);
    rig.setParaAndRun(FunctionCode::sphere);
    EXPECT_EQ(rig.tickUntilIdle(), 3);
    EXPECT_EQ(rig.generation(), "3");
    EXPECT_EQ(rig.results().rfind("Iter: 3 ", 0), 0U) << rig.results();
}

// Pause keeps the generation computed ahead: no tick while paused, a step
// shows it as the tick would have, and so does Continue's first tick. A
// step asked for while the generation is still held shows once it is done.
TEST(ComputedAhead, PauseKeepsTheGenerationAheadForAStepOrContinue) {
    AheadRig inPlace(false);
    inPlace.fields(60, 500, 0, 6);
    inPlace.setParaAndRun(FunctionCode::griewank);
    inPlace.tickUntilIdle();
    const std::vector<std::string> expected = labelsOf(inPlace.panel);

    AheadRig rig;
    rig.fields(60, 500, 0, 6);
    rig.setParaAndRun(FunctionCode::griewank);
    ASSERT_TRUE(rig.tick());
    rig.controller.onPauseContinue();
    rig.settle();
    EXPECT_FALSE(rig.tick()) << "paused";
    EXPECT_EQ(rig.generation(), "1");

    rig.gate->close();
    rig.controller.onStep();
    EXPECT_EQ(rig.generation(), "2") << "computed while paused, shown at once";
    rig.gate->waitUntilHolding();  // 3, handed over by the step
    rig.controller.onStep();
    EXPECT_EQ(rig.generation(), "2");
    rig.gate->open();
    rig.settle();
    EXPECT_EQ(rig.generation(), "3") << "the step owed, once done";
    EXPECT_FALSE(rig.panel.timerEnabled);
    EXPECT_EQ(rig.flags.pauseFlag, 1);

    rig.controller.onPauseContinue();
    EXPECT_EQ(rig.tickUntilIdle(), 3);
    EXPECT_EQ(labelsOf(rig.panel), expected);
    EXPECT_EQ(rig.results(), inPlace.results());
}

// A step still owed when Continue is pressed is the running ticks' to show,
// not a step's: paused again before the generation is done, the run shows
// nothing by itself when it is.
TEST(ComputedAhead, AStepOwedAtContinueIsDroppedAndTheNextPauseHolds) {
    AheadRig rig;
    rig.fields(60, 500, 0, 10);
    rig.setParaAndRun(FunctionCode::sphere);
    ASSERT_TRUE(rig.tick());
    rig.controller.onPauseContinue();
    rig.settle();
    rig.gate->close();
    rig.controller.onStep();
    ASSERT_EQ(rig.generation(), "2");
    rig.gate->waitUntilHolding();  // 3, handed over by the step
    rig.controller.onStep();       // owed until 3 is done

    rig.controller.onPauseContinue();  // Continue
    rig.controller.onPauseContinue();  // and Pause, before any tick
    rig.gate->open();
    rig.settle();
    EXPECT_EQ(rig.generation(), "2") << "a generation appeared by itself";
    EXPECT_FALSE(rig.panel.timerEnabled);
    rig.controller.onStep();
    EXPECT_EQ(rig.generation(), "3") << "the generation ahead waits for a step";
}

// Stopped in the middle of its scatter, a run keeps its arrays until the
// worker has given the scatter up; Set Para. then counts them as free, as
// after any run, and the next Run gives them back before it takes its own.
TEST(ComputedAhead, AScatterStoppedMidwayLeavesItsMemoryToTheNextRun) {
    AheadRig rig;
    rig.fields(300, 8192, 2, 5);
    rig.gate->close();
    rig.setParaAndRun(FunctionCode::sphere);
    rig.gate->waitUntilHolding();
    rig.controller.onStop();
    EXPECT_FALSE(rig.panel.waitingForScatter);
    rig.gate->open();

    // Room for the next swarm only once the stopped one is given back.
    rig.availableMemory = swarmBytes(400, 8192) * 2 - swarmBytes(300, 8192);
    rig.fields(400, 8192, 2, 2);
    rig.setParaAndRun(FunctionCode::sphere);
    EXPECT_EQ(rig.tickUntilIdle(), 2);
    EXPECT_EQ(rig.swarm.popSize(), 400);
    EXPECT_EQ(rig.results().rfind("Iter: 2 ", 0), 0U) << rig.results();
}

// A job given up by Stop holds the swarm until it reaches the end of its
// slice. The next Set Para. waits for it before the memory rule measures,
// so the rule never counts, and Run never takes, a swarm beside one still
// in use. The job is held at the gate, which another thread opens a while
// later: Set Para. must not have measured before then.
TEST(ComputedAhead, SetParaWaitsForTheJobStopGaveUp) {
    for (const bool inTheScatter : {false, true}) {
        SCOPED_TRACE(inTheScatter ? "a scatter given up" : "a generation given up");
        AheadRig rig;
        rig.fields(300, 8192, 2, 5);
        if (inTheScatter) {
            rig.gate->close();
            rig.setParaAndRun(FunctionCode::sphere);
        } else {
            rig.setParaAndRun(FunctionCode::sphere);
            ASSERT_TRUE(rig.tick());
            rig.settle();
            rig.gate->close();
            ASSERT_TRUE(rig.tick());  // hands over generation 3, held at the gate
        }
        rig.gate->waitUntilHolding();
        rig.controller.onStop();
        ASSERT_FALSE(rig.worker.done());

        std::thread opener([&rig] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            rig.gate->open();
        });
        rig.idleWhenMeasured.clear();
        rig.controller.onSetPara();
        opener.join();
        ASSERT_EQ(rig.idleWhenMeasured.size(), 1U);
        EXPECT_TRUE(rig.idleWhenMeasured.front()) << "measured while the job held the swarm";
        EXPECT_TRUE(rig.panel.enabled.at(Control::cmdSwarm));
    }
}

// Exit stops the worker: its thread is gone when Exit returns, mid-run.
// Hears each generation and checks its dots against the swarm as the
// generation left it, which it still is while the watcher hears it.
class CheckingWatcher final : public GenerationWatcher {
public:
    explicit CheckingWatcher(const Swarm& swarm) : swarm_(swarm) {}

    void generationShown(const SwarmParams& params, LandscapeDots dots, int generation,
                         const GenerationSummary& /*summary*/) override {
        const LandscapeDots now = dotsOf(params, swarm_);
        const bool same = dots.particles == now.particles &&
                          dots.personalBests == now.personalBests &&
                          dots.neighbourhoodBests == now.neighbourhoodBests &&
                          dots.globalBest == now.globalBest && dots.held == now.held;
        EXPECT_TRUE(same) << "generation " << generation;
        heard.push_back(generation);
        neighbourhoodBests.push_back(dots.neighbourhoodBests);
    }

    std::vector<int> heard;
    std::vector<std::vector<PlanePoint>> neighbourhoodBests;

private:
    const Swarm& swarm_;
};

// The dots a watcher hears are the ones each generation left, whether they
// were gathered with the generation ahead, in place, or, for a watcher that
// came while a generation was in hand, when it is shown.
TEST(ComputedAhead, AWatcherHearsTheDotsEachGenerationLeft) {
    AheadRig inPlace(false);
    AheadRig ahead(true);
    CheckingWatcher inPlaceWatcher(inPlace.swarm);
    CheckingWatcher aheadWatcher(ahead.swarm);
    inPlace.controller.watchGenerations(&inPlaceWatcher);
    for (AheadRig* rig : {&inPlace, &ahead}) {
        rig->fields(300, 12, 4, 12);
        rig->panel.fields[Control::MinErrorText] = "0";
        rig->setParaAndRun(FunctionCode::rastrigin);
    }
    // Once the scatter is in, the first generation is in hand: its dots are
    // gathered late.
    ahead.settle();
    ahead.controller.watchGenerations(&aheadWatcher);
    inPlace.tickUntilIdle();
    ahead.tickUntilIdle();
    const std::vector<int> generations{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(inPlaceWatcher.heard, generations);
    EXPECT_EQ(aheadWatcher.heard, generations);
    EXPECT_TRUE(aheadWatcher.neighbourhoodBests == inPlaceWatcher.neighbourhoodBests);
}

TEST(ComputedAhead, ExitStopsTheEngineFirst) {
    AheadRig rig;
    rig.fields(200, 8192, 2, 50);
    rig.setParaAndRun(FunctionCode::rastrigin);
    ASSERT_TRUE(rig.tick());
    rig.controller.onExit();
    EXPECT_FALSE(rig.worker.running());
    EXPECT_EQ(rig.panel.endRequests, 1);
    EXPECT_FALSE(fs::exists(rig.resultsPath));
}

}  // namespace
}  // namespace corvane
