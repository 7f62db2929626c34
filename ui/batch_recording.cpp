#include "ui/batch_recording.h"

#include <string>

#include "ui/plot_recorder.h"
#include "ui/plot_widget.h"

namespace corvane {

RecordingFactory plotRecordings(const RecordRequest& request) {
    return [request](std::uint64_t run) -> RecordingStart {
        const std::optional<std::string> fileName = recordingFileFor(request, run);
        if (!fileName) {
            return {};
        }
        std::string failure;
        std::unique_ptr<PlotRecorder> recorder =
            PlotRecorder::start(*fileName, plotInnerSize(), request.scale, failure);
        if (!recorder) {
            return {nullptr, failure};
        }
        return {std::move(recorder), std::nullopt};
    };
}

}  // namespace corvane
