#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <system_error>

#include "control/control_panel.h"
#include "control/run_controller.h"
#include "engine/benchmarks.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "output/plot_surface.h"
#include "output/swarm_plot.h"
#include "output/system_formats.h"
#include "tests/control/fake_panel.h"
#include "tests/support/fixed_seed_random.h"
#include "tests/support/scratch_dir.h"

namespace corvane::hardening {

namespace fs = std::filesystem;

class FixedFormats final : public SystemFormats {
public:
    std::string dateTimeNow() const override { return "01.01.2026 12:00:00"; }
    char decimalSeparator() const override { return '.'; }
};

// The plot's size; counts the dots that reach it and any that arrive off
// it or not finite, which the plot mapping must never let through.
class CheckingSurface final : public PlotSurface {
public:
    float innerWidth() const override { return 5000.0F; }
    float innerHeight() const override { return 4600.0F; }
    void setBackground(Rgb) override { ++clears; }
    void setPoint(float x, float y, Rgb) override {
        ++dots;
        if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 || x > innerWidth() ||
            y > innerHeight()) {
            ++strayDots;
        }
    }

    int clears = 0;
    long dots = 0;
    long strayDots = 0;
};

// What the window is to the controller, with the available-memory figure
// under the test's control (plenty unless a test says otherwise).
struct Rig {
    Rig() { controller.onLoad(); }

    void choose(FunctionCode code) { params.funType = static_cast<std::int16_t>(code); }

    void press(Control button) {
        static const std::map<Control, void (RunController::*)()> handlers{
            {Control::cmdStart, &RunController::onSetPara},
            {Control::cmdSwarm, &RunController::onRun},
            {Control::cmdPause, &RunController::onPauseContinue},
            {Control::cmdStop, &RunController::onStop},
        };
        if (!panel.enabled.at(button)) {
            ADD_FAILURE() << fakes::controlName(button) << " pressed while disabled";
            return;
        }
        (controller.*handlers.at(button))();
    }

    bool tick() {
        if (!panel.timerEnabled) {
            return false;
        }
        controller.onTick();
        return true;
    }

    // A finished one-generation Sphere run of 1000 particles in 1000
    // dimensions, so a test starts with that swarm's arrays held.
    bool finishLargeRun() {
        panel.fields[Control::PopSizeText] = "1000";
        panel.fields[Control::DimensionText] = "1000";
        panel.fields[Control::MaxIterText] = "1";
        choose(FunctionCode::sphere);
        press(Control::cmdStart);
        press(Control::cmdSwarm);
        return tick();
    }

    ScratchDir dir{"corvane-hardening-"};
    fs::path resultsPath = dir.path() / "results.txt";
    fakes::RecordingPanel panel{resultsPath.string()};
    SwarmParams params;
    Swarm swarm;
    RunFlags flags;
    FixedSeedRandom random{20260101};
    CheckingSurface surface;
    SwarmPlot plot{surface};
    FixedFormats formats;
    std::optional<std::uint64_t> availableMemory = std::uint64_t{1} << 40;
    RunController controller{panel,   RunRecords{params, swarm, flags},  random, plot,
                             formats, [this] { return availableMemory; }};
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

// A Run that could not start: idle as after Stop, with the message for it,
// the focus on Popu. Size, no timer and the plot as the last run left it.
inline void expectRunAbandoned(const Rig& rig, const std::string& message) {
    ASSERT_EQ(rig.panel.messages.size(), 1U);
    EXPECT_EQ(rig.panel.messages.front(), message);
    EXPECT_EQ(rig.panel.focus, Control::PopSizeText);
    for (const Control control : fakes::kAllControls) {
        const bool on = control != Control::cmdSwarm && control != Control::cmdPause;
        EXPECT_EQ(rig.panel.enabled.at(control), on) << fakes::controlName(control);
    }
    EXPECT_EQ(snapshot(rig.flags), (FlagsSnapshot{1, 0, 0, 1}));
    EXPECT_FALSE(rig.panel.timerEnabled);
    EXPECT_EQ(rig.surface.clears, 0) << "the plot keeps the last run";
}

}  // namespace corvane::hardening
