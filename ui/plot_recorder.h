#pragma once

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "control/frame_sink.h"
#include "output/animation_writer.h"
#include "output/plot_surface.h"
#include "ui/dot_canvas.h"
#include "ui/window_recording.h"

namespace corvane {

// A recording of the plot: the run's dots drawn through the window plot's
// own placement and DotCanvas into a picture of its own, at 1, 2 or 3 times
// the plot's logical pixels, and each generation shown handed to an
// AnimationWriter with its caption (function, generation, best fitness)
// in a band below. It needs no display: a batch draws its plot on it
// alone, the window passes its plot's dots on to it (RecordingTee).
class PlotRecorder final : public PlotSurface, public WindowRecording {
public:
    // Creates the file; null and the message when it cannot be.
    static std::unique_ptr<PlotRecorder> start(const std::string& fileName, QSize inner, int scale,
                                               std::string& failure);
    ~PlotRecorder() override;
    PlotRecorder(const PlotRecorder&) = delete;
    PlotRecorder& operator=(const PlotRecorder&) = delete;

    float innerWidth() const override;
    float innerHeight() const override;
    void setBackground(Rgb colour) override;
    void setPoints(std::span<const SurfaceDot> dots) override;

    PlotSurface& surface() override { return *this; }
    void generationShown(const RecordedGeneration& shown) override;
    std::optional<std::string> finish() override;

    // Joining a run under way: at the next generation shown the picture is
    // taken from shownPicture (the window's plot, scaled), then drawn on.
    void startFrom(std::function<QImage()> shownPicture) { seed_ = std::move(shownPicture); }
    std::optional<std::string> failure() const override { return writer_->failure(); }
    int framesShown() const override { return frames_; }
    const std::string& fileName() const override { return writer_->fileName(); }
    // The frame a generation makes: the picture and its caption.
    QImage frame(const RecordedGeneration& shown) const;

    static QSize frameSize(QSize inner, int scale);

private:
    PlotRecorder(std::unique_ptr<AnimationWriter> writer, QSize inner, int scale);

    std::unique_ptr<AnimationWriter> writer_;
    QSize inner_;
    int scale_;
    DotCanvas canvas_;
    std::function<QImage()> seed_;
    int frames_ = 0;
};

// A picture with the caption (function, generation, best fitness) in a
// band below it, in CaptionFont's pixels `scale` a side.
QImage captionedFrame(const QImage& picture, const RecordedGeneration& shown, int scale);
int captionBandHeight(int scale);
// The frame as the writer takes it.
RgbaFrame rgbaOf(const QImage& image);

// The window's plot surface with a recording beside it: every dot the plot
// draws goes to the window's plot and to the recording attached, if any.
// A recording may be attached or taken off on the window's thread while
// the engine's thread draws.
class RecordingTee final : public PlotSurface {
public:
    explicit RecordingTee(PlotSurface& window) : window_(window) {}

    void attach(PlotRecorder* recorder);

    float innerWidth() const override { return window_.innerWidth(); }
    float innerHeight() const override { return window_.innerHeight(); }
    void setBackground(Rgb colour) override;
    void setPoints(std::span<const SurfaceDot> dots) override;
    void present() override { window_.present(); }

private:
    PlotSurface& window_;
    std::mutex mutex_;
    PlotRecorder* recorder_ = nullptr;
};

}  // namespace corvane
