#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "control/control_panel.h"
#include "control/run_controller.h"
#include "engine/benchmarks.h"
#include "engine/job_thread.h"
#include "engine/swarm_state.h"
#include "output/plot_surface.h"
#include "output/swarm_plot.h"
#include "tests/support/fixed_formats.h"
#include "tests/support/fixed_seed_random.h"
#include "tests/support/recording_panel.h"
#include "tests/support/scratch_dir.h"

namespace corvane {

// The plot's size; notes the clears and presents and counts the dots,
// with those that arrive off it or not finite, which the plot mapping must
// never let through. Keeps the dots themselves when asked to.
class CountingSurface final : public PlotSurface {
public:
    float innerWidth() const override { return 5000.0F; }
    float innerHeight() const override { return 4600.0F; }
    void setBackground(Rgb colour) override { backgrounds.push_back(colour); }
    void setPoints(std::span<const SurfaceDot> batch) override {
        for (const SurfaceDot& dot : batch) {
            ++dots;
            if (!std::isfinite(dot.x) || !std::isfinite(dot.y) || dot.x < 0 || dot.y < 0 ||
                dot.x > innerWidth() || dot.y > innerHeight()) {
                ++strayDots;
            }
            if (keepDots) {
                kept.push_back(dot);
            }
        }
    }
    void present() override { ++presents; }

    std::vector<Rgb> backgrounds;
    int presents = 0;
    long dots = 0;
    long strayDots = 0;
    bool keepDots = false;
    std::vector<SurfaceDot> kept;
};

struct FlagsSnapshot {
    int stopFlag;
    int runFlag;
    int pauseFlag;
    int iterCount;
    bool operator==(const FlagsSnapshot&) const = default;
};

inline FlagsSnapshot snapshot(const RunFlags& f) {
    return {f.stopFlag, f.runFlag, f.pauseFlag, f.iterCount};
}

inline std::ostream& operator<<(std::ostream& out, const FlagsSnapshot& f) {
    return out << "stop " << f.stopFlag << ", run " << f.runFlag << ", pause " << f.pauseFlag
               << ", iterCount " << f.iterCount;
}

// What the window is to the controller: the panel, the records, the
// fixed-seed generator, the plot, the formats and the available-memory
// figure (plenty unless a test says otherwise), all owned here. The window
// has been loaded.
struct ControllerRig {
    static constexpr std::uint64_t kSeed = 20261224;

    ControllerRig() : ControllerRig(nullptr) {}
    // With jobs, a job thread say, instead of the rig's own in place.
    explicit ControllerRig(JobRunner* jobs) : runner(jobs != nullptr ? *jobs : inPlace) {
        controller.fixSeed(kSeed);
        controller.onLoad();
    }
    ~ControllerRig() {
        std::error_code ignored;
        std::filesystem::remove(resultsPath, ignored);
    }
    ControllerRig(const ControllerRig&) = delete;
    ControllerRig& operator=(const ControllerRig&) = delete;

    // One folder for the results files of every rig in the process, so a
    // rig costs no folder of its own (the fuzz targets make many).
    static const std::filesystem::path& folder() {
        static const ScratchDir dir{"corvane-rig-"};
        return dir.path();
    }
    static std::filesystem::path freshResultsPath() {
        static int made = 0;
        return folder() / ("results-" + std::to_string(++made) + ".txt");
    }

    // What a click in the function list does.
    void choose(FunctionCode code) { params.funType = static_cast<std::int16_t>(code); }

    // A click, which reaches the controller only through an enabled button,
    // as in the window. False when the button was disabled.
    bool press(Control button) {
        static const std::map<Control, void (RunController::*)()> handlers{
            {Control::cmdStart, &RunController::onSetPara},
            {Control::cmdSwarm, &RunController::onRun},
            {Control::cmdPause, &RunController::onPauseContinue},
            {Control::cmdStop, &RunController::onStop},
            {Control::cmdExit, &RunController::onExit},
            {Control::cmdHelp, &RunController::onAbout},
        };
        if (!panel.enabled.at(button)) {
            return false;
        }
        (controller.*handlers.at(button))();
        return true;
    }

    bool setParaAndRun(FunctionCode code = FunctionCode::sphere) {
        choose(code);
        return press(Control::cmdStart) && press(Control::cmdSwarm);
    }

    // One tick of the timer, if it is armed.
    bool tick() {
        if (!panel.timerEnabled) {
            return false;
        }
        controller.onTick();
        return true;
    }

    int tickUntilIdle(int limit = 1000) {
        int ticks = 0;
        while (ticks < limit && tick()) {
            ++ticks;
        }
        return ticks;
    }

    // A finished one-generation Sphere run of 1000 particles in 1000
    // dimensions, so a test starts with that swarm's arrays held.
    bool finishLargeRun() {
        panel.fields[Control::PopSizeText] = "1000";
        panel.fields[Control::DimensionText] = "1000";
        panel.fields[Control::MaxIterText] = "1";
        return setParaAndRun() && tick();
    }

    std::filesystem::path resultsPath = freshResultsPath();
    fakes::RecordingPanel panel{resultsPath.string()};
    SwarmParams params;
    Swarm swarm;
    RunFlags flags;
    FixedSeedRandom random{kSeed};
    CountingSurface surface;
    SwarmPlot plot{surface};
    FixedFormats formats;
    // What the system has available, and the room the control group leaves.
    std::optional<std::uint64_t> availableMemory = std::uint64_t{1} << 40;
    std::optional<std::uint64_t> groupRoom;
    JobsInPlace inPlace;
    JobRunner& runner;
    RunController controller{
        panel, RunRecords{params, swarm, flags}, random, plot, formats, runner, [this] {
            return tightestRoom(availableMemory, groupRoom);
        }};
};

}  // namespace corvane
