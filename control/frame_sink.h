#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

class GenerationWatcher;
class PlotSurface;

// A generation as a recording captions it.
struct RecordedGeneration {
    std::string_view function;  // the function display's caption
    int generation = 0;
    double bestFitness = 0.0;
};

// Where a recorded run's frames go, one a generation shown. The controller
// knows only this; the picture and the file belong to whoever made it
// (the window's plot or, in a batch, a picture of its own), since only the
// window's layer may draw.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // What the run's plot draws on while it is recorded.
    virtual PlotSurface& surface() = 0;
    // Right after the generation was presented, on the controller's thread.
    virtual void generationShown(const RecordedGeneration& shown) = 0;
    // Closes the file so that it plays; the message naming the file and
    // the reason when it could not be written.
    virtual std::optional<std::string> finish() = 0;
};

struct RecordingStart {
    std::unique_ptr<FrameSink> sink;  // null: the run is not recorded
    std::optional<std::string> failure;
    // Hears the run's generations, before the sink, when the frames draw
    // the swarm itself (the landscape's); the sink's to keep.
    GenerationWatcher* watcher = nullptr;
};

// Makes a batch's recording of a run, numbered from 1, scattered from seed.
using RecordingFactory = std::function<RecordingStart(std::uint64_t run, std::uint64_t seed)>;

}  // namespace corvane
