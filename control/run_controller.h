#pragma once

#include <cstdint>

namespace corvane {

class ControlPanel;
class RandomSource;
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

// Reacts to the window being loaded, the six command buttons and the
// generation timer, and switches the controls between their idle, ready,
// running and paused sets.
class RunController {
public:
    RunController(ControlPanel& panel, RunRecords records, RandomSource& random, SwarmPlot& plot,
                  const SystemFormats& formats);

    void onLoad();
    void onSetPara();
    void onRun();
    void onPauseContinue();
    void onStop();
    void onExit();
    void onAbout();
    void onTick();

private:
    ControlPanel& panel_;
    RunRecords records_;
    RandomSource& random_;
    SwarmPlot& plot_;
    const SystemFormats& formats_;
};

}  // namespace corvane
