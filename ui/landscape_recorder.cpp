/*
 * Records shown generations as the frames of an animation. start() opens the writer and returns a
 * recorder, or null with the reason in failure. Each generation is then drawn at the fixed size,
 * captioned and added, until finish() closes the writer.
 */
#include "ui/landscape_recorder.h"

#include <algorithm>
#include <utility>

#include "ui/plot_recorder.h"

namespace corvane {

// Whole steps, at least 1: a height of 720 gives 2, 1080 gives 3.
int LandscapeRecorder::captionScale(QSize size) { return std::max(1, size.height() / 300); }

QSize LandscapeRecorder::frameSize(QSize size) {
    return {size.width(), size.height() + captionBandHeight(captionScale(size))};
}

std::unique_ptr<LandscapeRecorder> LandscapeRecorder::start(const std::string& fileName, QSize size,
                                                            Picture picture, std::string& failure) {
    const QSize frame = frameSize(size);
    AnimationSettings settings;
    settings.width = frame.width();
    settings.height = frame.height();
    AnimationStart started = AnimationWriter::start(fileName, settings);
    if (!started.writer) {
        failure = *started.failure;
        return nullptr;
    }
    return std::unique_ptr<LandscapeRecorder>(
        new LandscapeRecorder(std::move(started.writer), size, std::move(picture)));
}

LandscapeRecorder::LandscapeRecorder(std::unique_ptr<AnimationWriter> writer, QSize size,
                                     Picture picture)
    : writer_(std::move(writer)), size_(size), picture_(std::move(picture)) {}

// Finishes a recording dropped early; a failure here goes unreported. After an explicit finish()
// the writer gets a second call.
LandscapeRecorder::~LandscapeRecorder() { finish(); }

void LandscapeRecorder::generationShown(const RecordedGeneration& shown) {
    // Only frames the writer accepts are counted.
    if (writer_->add(rgbaOf(captionedFrame(picture_(size_), shown, captionScale(size_))))) {
        ++frames_;
    }
}

std::optional<std::string> LandscapeRecorder::finish() { return writer_->finish(); }

}  // namespace corvane
