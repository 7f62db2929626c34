#pragma once

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "output/animation_writer.h"
#include "output/plot_surface.h"
#include "ui/window_recording.h"

namespace corvane {

// A recording of the landscape window: at each generation shown, the
// picture the window draws with (landscapeImage, through `picture`) at the
// recording's own size, captioned as the plot's frames are.
class LandscapeRecorder final : public WindowRecording {
public:
    using Picture = std::function<QImage(QSize)>;

    // Creates the file; null and the message when it cannot be.
    static std::unique_ptr<LandscapeRecorder> start(const std::string& fileName, QSize size,
                                                    Picture picture, std::string& failure);
    ~LandscapeRecorder() override;
    LandscapeRecorder(const LandscapeRecorder&) = delete;
    LandscapeRecorder& operator=(const LandscapeRecorder&) = delete;

    PlotSurface& surface() override { return noDots_; }
    void generationShown(const RecordedGeneration& shown) override;
    std::optional<std::string> finish() override;
    std::optional<std::string> failure() const override { return writer_->failure(); }
    int framesShown() const override { return frames_; }
    const std::string& fileName() const override { return writer_->fileName(); }

    // The caption's scale: the font grows with the picture, for a projector.
    static int captionScale(QSize size);
    static QSize frameSize(QSize size);

private:
    // The landscape draws from the dots its window keeps, not the plot's.
    class NoDots final : public PlotSurface {
    public:
        float innerWidth() const override { return 0.0F; }
        float innerHeight() const override { return 0.0F; }
        void setBackground(Rgb /*colour*/) override {}
        void setPoints(std::span<const SurfaceDot> /*dots*/) override {}
    };

    LandscapeRecorder(std::unique_ptr<AnimationWriter> writer, QSize size, Picture picture);

    std::unique_ptr<AnimationWriter> writer_;
    QSize size_;
    Picture picture_;
    NoDots noDots_;
    int frames_ = 0;
};

}  // namespace corvane
