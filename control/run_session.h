#pragma once

#include <optional>
#include <vector>

#include "control/memory_rule.h"
#include "control/run_controller.h"
#include "engine/benchmarks.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "output/results_file.h"
#include "output/run_history.h"
#include "output/swarm_plot.h"

namespace corvane {

class ControlPanel;
class JobRunner;
class PlotSurface;
class SystemFormats;

// What a front end brings to a session: its panel, its drawing surface,
// its formats, the jobs that compute the run and where the reports go.
struct SessionParts {
    ControlPanel& panel;
    PlotSurface& surface;
    const SystemFormats& formats;
    JobRunner& jobs;
    AvailableMemory availableMemory = memoryRoomNow;
    ReportWriter writeReport = appendReport;
};

// Everything a run is made of: the parameters, the swarm and its flags, the
// random source with the seed the controller gives it, the plot over the
// front end's surface, the controller, the history and the recipe of the
// last run. The window holds one for its life, the batch one for each run;
// neither assembles these parts itself. The parts outlive the session's
// use of them; the session is loaded once made.
class RunSession {
public:
    explicit RunSession(SessionParts parts);

    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    RunController& controller() { return controller_; }
    const RunController& controller() const { return controller_; }
    const SwarmParams& params() const { return params_; }
    const Swarm& swarm() const { return swarm_; }
    const RunFlags& flags() const { return flags_; }
    // Every generation from now on is kept in history().
    void keepHistory() { controller_.keepHistory(&history_); }
    const RunHistory& history() const { return history_; }
    // The generations kept, handed over by a run that ends with its
    // session, so a batch need not copy them.
    std::vector<HistoryEntry> takeHistory() { return history_.takeEntries(); }

private:
    SwarmParams params_;
    Swarm swarm_;
    RunFlags flags_;
    Xoshiro128Plus random_;
    SwarmPlot plot_;
    RunHistory history_;
    RunController controller_;
};

}  // namespace corvane
