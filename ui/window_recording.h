#pragma once

#include <optional>
#include <string>

#include "control/frame_sink.h"

namespace corvane {

// A recording the window makes, of the plot or of the landscape: what the
// window asks of it while it goes on.
class WindowRecording : public FrameSink {
public:
    // A writing failure met so far, which ends the recording.
    virtual std::optional<std::string> failure() const = 0;
    virtual int framesShown() const = 0;
    virtual const std::string& fileName() const = 0;
};

}  // namespace corvane
