#pragma once

#include <QPalette>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "control/frame_sink.h"
#include "control/generation_watcher.h"
#include "output/landscape_worker.h"
#include "output/view_frame.h"
#include "ui/landscape_picture.h"
#include "ui/landscape_recorder.h"

namespace corvane {

// A batch's recording of the landscape view: the scene the landscape
// window would show at the recording's size, its landscape drawn on the
// run's thread before each frame, so every frame shows the landscape of
// its own generation, and recorded by the window's LandscapeRecorder.
class BatchLandscape final : public FrameSink, public GenerationWatcher {
public:
    struct Look {
        QSize size;
        std::uint64_t seed = 0;
        char decimalSeparator = '.';
        QPalette palette;
    };

    static std::unique_ptr<BatchLandscape> start(const std::string& fileName, const Look& look,
                                                 std::string& failure);

    void generationShown(const SwarmParams& params, LandscapeDots dots, int generation,
                         const GenerationSummary& summary) override;

    PlotSurface& surface() override { return recorder_->surface(); }
    void generationShown(const RecordedGeneration& shown) override {
        recorder_->generationShown(shown);
    }
    std::optional<std::string> finish() override { return recorder_->finish(); }

private:
    explicit BatchLandscape(Look look) : look_(std::move(look)) {}
    QImage picture(QSize size) const;

    Look look_;
    LandscapeScene scene_;
    std::optional<ViewFrame> frame_;
    std::optional<LandscapeJob> drawn_;
    std::unique_ptr<LandscapeRecorder> recorder_;
};

}  // namespace corvane
