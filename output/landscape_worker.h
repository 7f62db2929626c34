#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "output/landscape_colours.h"
#include "output/landscape_grid.h"

namespace corvane {

// A landscape to draw: its values' grid and how wide its contour lines are.
struct LandscapeJob {
    LandscapeRequest request;
    int lineWidth = 1;
    friend bool operator==(const LandscapeJob&, const LandscapeJob&) = default;
};

// A drawn landscape: the job, its values, their scale and its pixels
// (0xffRRGGBB, row by row). Drawing into one again reuses its memory.
struct LandscapePicture {
    LandscapeJob job;
    LandscapeGrid grid;
    ColourScale scale;
    std::vector<std::uint32_t> pixels;
};

// Draws landscapes on a thread of its own, one at a time, the newest job
// first: a job handed over while another is drawn makes that one give up
// at its next row, and only the newest waiting is kept. `ready` is called
// on that thread each time a picture is finished.
class LandscapeWorker {
public:
    explicit LandscapeWorker(std::function<void()> ready, Parallelism parallelism = {});
    ~LandscapeWorker();

    LandscapeWorker(const LandscapeWorker&) = delete;
    LandscapeWorker& operator=(const LandscapeWorker&) = delete;

    void draw(LandscapeJob job);
    // The last finished picture, once; nullopt when none has come since.
    std::optional<LandscapePicture> take();
    // Until nothing is waiting or being drawn; for tests and benchmarks.
    void waitUntilIdle();

private:
    void run();

    std::atomic<bool> giveUp_ = false;
    std::function<void()> ready_;
    Parallelism parallelism_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<LandscapeJob> waiting_;
    std::optional<LandscapePicture> finished_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// The whole of a job, on the calling thread's parallelism: the grid, its
// scale and its pixels. False when asked to give up.
bool drawLandscape(const LandscapeJob& job, LandscapePicture& picture,
                   const Parallelism& parallelism);

}  // namespace corvane
