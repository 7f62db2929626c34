/*
 * Turns each generation of a batch run into a landscape scene and paints that scene as an image on
 * request. start() gives the recorder a callback to picture(), which paints whatever scene_ holds
 * at that moment. The generationShown() here fills scene_, so it has to run before a frame of that
 * generation is asked for.
 */
#include "ui/batch_landscape.h"

#include <utility>

#include "engine/generation.h"
#include "engine/swarm_state.h"
#include "ui/landscape_scene.h"

namespace corvane {

std::unique_ptr<BatchLandscape> BatchLandscape::start(const std::string& fileName, const Look& look,
                                                      std::string& failure) {
    std::unique_ptr<BatchLandscape> landscape(new BatchLandscape(look));
    BatchLandscape* self = landscape.get();
    // The callback keeps a raw pointer, which stays good when the unique_ptr is moved to the
    // caller, since the object itself does not move.
    landscape->recorder_ = LandscapeRecorder::start(
        fileName, look.size, [self](QSize size) { return self->picture(size); }, failure);
    if (!landscape->recorder_) {
        return nullptr;
    }
    landscape->scene_.decimalSeparator = look.decimalSeparator;
    return landscape;
}

void BatchLandscape::generationShown(const SwarmParams& params, LandscapeDots dots, int generation,
                                     const GenerationSummary& summary) {
    scene_.dots = std::move(dots);
    scene_.dots.generation = generation;
    scene_.dots.bestValue = summary.bestValue;
    // Set from the first generation's parameters and then kept, so later frames share one range.
    if (!frame_) {
        frame_ = wholeRange(params);
    }
    const QSizeF size(look_.size);
    const QRectF plot = landscapeLayout(size).plot;
    scene_.view = frame_->over(plot.width(), plot.height());
    scene_.title =
        landscapeTitle(params, params.dimension, scene_.dots, look_.seed, look_.decimalSeparator);
    LandscapeJob job = landscapeJob(params, scene_.view, scene_.dots.held, size, 1.0);
    // The window draws a landscape again only when the view or the held
    // coordinates change; so does the batch, and its frames are the window's.
    if (drawn_ != job) {
        LandscapePicture heat;
        drawLandscape(job, heat, Parallelism{});
        takeHeat(scene_, std::move(heat));
        drawn_ = std::move(job);
    }
}

QImage BatchLandscape::picture(QSize size) const {
    return landscapeImage(scene_, size, 1.0, look_.palette);
}

}  // namespace corvane
