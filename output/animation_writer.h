#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "output/animation_encoder.h"
#include "output/rgba_frame.h"

namespace corvane {

class AnimationWriter;

struct AnimationStart {
    std::unique_ptr<AnimationWriter> writer;
    std::optional<std::string> failure;
};

// An animation written on a thread of its own, so the run never waits for
// the encoder. At most kQueuedFrames frames wait for it: a run that draws
// faster than the encoder writes waits at add(), and memory stays flat
// however long the recording. A failure removes the file; it is kept for
// failure() and finish(), and add() takes no more frames after it.
class AnimationWriter {
public:
    static constexpr std::size_t kQueuedFrames = 8;

    // The file is created and its header written before this returns, so a
    // name that cannot be written is known at once.
    static AnimationStart start(const std::string& fileName, const AnimationSettings& settings);

    // Closes the file as finish() does.
    ~AnimationWriter();
    AnimationWriter(const AnimationWriter&) = delete;
    AnimationWriter& operator=(const AnimationWriter&) = delete;

    // False once writing has failed or finished: the frame is dropped.
    bool add(RgbaFrame frame);
    std::optional<std::string> failure() const;
    // Writes the frames still waiting, holds the last one and closes the
    // file, so that it plays; the failure, if writing failed.
    std::optional<std::string> finish();

    const std::string& fileName() const { return fileName_; }

private:
    explicit AnimationWriter(std::unique_ptr<AnimationEncoder> encoder);
    void encodeFrames();

    std::string fileName_;
    std::unique_ptr<AnimationEncoder> encoder_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<RgbaFrame> queue_;
    bool closing_ = false;
    bool stopped_ = false;
    std::optional<std::string> failure_;
    std::thread thread_;
};

}  // namespace corvane
