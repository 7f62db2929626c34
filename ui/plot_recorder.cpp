/*
 * Turns the dots of a run into a captioned animation, and lets a window's plot share its dots with
 * such a recording. setPoints adds dots to canvas_, where they pile up until setBackground fills
 * it afresh; generationShown joins canvas and caption into a frame for the writer. start() settles
 * the frame size through frameSize, and captionedFrame adds the same band again, so the two must
 * change together. RecordingTee forwards to the window first, then under its mutex to the attached
 * recorder.
 */
#include "ui/plot_recorder.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "output/number_format.h"
#include "output/swarm_plot.h"
#include "ui/caption_font.h"
#include "ui/plot_widget.h"
#include "ui/window_layout.h"

namespace corvane {

namespace {

// Two lines of caption and a margin, in font pixels.
constexpr int kCaptionBand = 2 * CaptionFont::kLineHeight + 3;
constexpr int kCaptionMargin = 3;

QRgb qRgbOf(Rgb colour) { return qRgb(colour.r, colour.g, colour.b); }

}  // namespace

RgbaFrame rgbaOf(const QImage& image) {
    // This format stores its bytes in the order R, G, B, A whatever the machine's byte order.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    RgbaFrame frame{rgba.width(), rgba.height(), {}};
    const std::size_t rowBytes = std::size_t{4} * static_cast<std::size_t>(rgba.width());
    frame.pixels.resize(rowBytes * static_cast<std::size_t>(rgba.height()));
    for (int y = 0; y < rgba.height(); ++y) {
        std::memcpy(frame.pixels.data() + rowBytes * static_cast<std::size_t>(y),
                    rgba.constScanLine(y), rowBytes);
    }
    return frame;
}

// The band is in unscaled pixels like the inner size: 300 by 200 at scale 2 gives 600 by 400 plus
// twice the band.
QSize PlotRecorder::frameSize(QSize inner, int scale) {
    return {inner.width() * scale, (inner.height() + kCaptionBand) * scale};
}

std::unique_ptr<PlotRecorder> PlotRecorder::start(const std::string& fileName, QSize inner,
                                                  int scale, std::string& failure) {
    const QSize size = frameSize(inner, scale);
    AnimationSettings settings;
    settings.width = size.width();
    settings.height = size.height();
    // The dots' colours come after the first frame, which may show none.
    for (const Rgb colour : kPlotColours) {
        // Packed as 0xRRGGBB: {255, 128, 0} becomes 0xFF8000.
        settings.gifColours.push_back((std::uint32_t{colour.r} << 16) |
                                      (std::uint32_t{colour.g} << 8) | colour.b);
    }
    AnimationStart started = AnimationWriter::start(fileName, settings);
    if (!started.writer) {
        failure = *started.failure;
        return nullptr;
    }
    // The constructor is private, out of make_unique's reach.
    return std::unique_ptr<PlotRecorder>(new PlotRecorder(std::move(started.writer), inner, scale));
}

PlotRecorder::PlotRecorder(std::unique_ptr<AnimationWriter> writer, QSize inner, int scale)
    : writer_(std::move(writer)),
      inner_(inner),
      scale_(scale),
      canvas_(inner * scale, scale, qRgbOf(kBlack)) {}

// A recorder dropped without finish() still finishes its writer, but a message returned here is
// lost.
PlotRecorder::~PlotRecorder() { finish(); }

float PlotRecorder::innerWidth() const {
    // The scale is left out, so dots land on the same logical pixels at every scale.
    return static_cast<float>(inner_.width() * kTwipsPerPixel);
}

float PlotRecorder::innerHeight() const {
    return static_cast<float>(inner_.height() * kTwipsPerPixel);
}

void PlotRecorder::setBackground(Rgb colour) { canvas_.fill(qRgbOf(colour)); }

void PlotRecorder::setPoints(std::span<const SurfaceDot> dots) {
    placeDots(dots, [this](std::span<const CanvasDot> batch) { canvas_.draw(batch); });
}

QImage PlotRecorder::frame(const RecordedGeneration& shown) const {
    return captionedFrame(canvas_.view(), shown, scale_);
}

int captionBandHeight(int scale) { return kCaptionBand * scale; }

QImage captionedFrame(const QImage& picture, const RecordedGeneration& shown, int scale) {
    // White on black: the plot's own colours, those of its global best.
    QImage image(picture.width(), picture.height() + captionBandHeight(scale),
                 QImage::Format_RGB32);
    image.fill(qRgbOf(kBlack));
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        // Both images are RGB32 of equal width, four bytes a pixel, so a row is one copy.
        std::memcpy(image.scanLine(y), rgb.constScanLine(y),
                    std::size_t{4} * static_cast<std::size_t>(rgb.width()));
    }
    const std::string line1 =
        std::string(shown.function) + "   Generation " + std::to_string(shown.generation);
    const std::string line2 = "Best fitness " + formatGeneral(shown.bestFitness, '.');
    const int x = kCaptionMargin * scale;
    // At scale 3 the text starts 9 pixels from the left and 6 below the picture.
    const int top = rgb.height() + 2 * scale;
    drawCaptionText(image, {x, top}, line1, scale, qRgbOf(kWhite));
    drawCaptionText(image, {x, top + CaptionFont::kLineHeight * scale}, line2, scale,
                    qRgbOf(kWhite));
    return image;
}

void PlotRecorder::generationShown(const RecordedGeneration& shown) {
    // Runs once, before the frame is made: the shown picture replaces all the canvas holds, and
    // later dots build on it.
    if (seed_) {
        canvas_.copy(
            seed_().scaled(inner_ * scale_, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        seed_ = nullptr;
    }
    // A frame the writer turns down is not counted.
    if (writer_->add(rgbaOf(frame(shown)))) {
        ++frames_;
    }
}

std::optional<std::string> PlotRecorder::finish() { return writer_->finish(); }

void RecordingTee::attach(PlotRecorder* recorder) {
    // Waits for a forwarded call to end, so once attach(nullptr) returns the tee no longer touches
    // the old recorder.
    const std::lock_guard lock(mutex_);
    recorder_ = recorder;
}

void RecordingTee::setBackground(Rgb colour) {
    window_.setBackground(colour);
    const std::lock_guard lock(mutex_);
    if (recorder_ != nullptr) {
        recorder_->setBackground(colour);
    }
}

void RecordingTee::setPoints(std::span<const SurfaceDot> dots) {
    window_.setPoints(dots);
    // Locked only after the window has its dots, so attach() does not wait for the window's
    // drawing.
    const std::lock_guard lock(mutex_);
    if (recorder_ != nullptr) {
        recorder_->setPoints(dots);
    }
}

}  // namespace corvane
