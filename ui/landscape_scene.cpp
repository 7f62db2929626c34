/*
 * Works out from a run what a landscape picture needs: the starting view, the title and the job
 * that draws the heat map. landscapeJob turns a plane view and a logical size into a pixel grid,
 * widened can then enlarge both, and takeHeat puts the finished pixels into the scene with the
 * view they were drawn for. No state is kept here between calls.
 */
#include "ui/landscape_scene.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/benchmarks.h"

namespace corvane {

namespace {

// Four significant digits: the title is read from afar, the labels of the
// main window give every digit.
QString shortNumber(double value, char separator) {
    QString text = QString::number(value, 'g', 4);
    text.replace(QLatin1Char('.'), QLatin1Char(separator));
    return text;
}

}  // namespace

ViewFrame wholeRange(const SwarmParams& params) {
    return {0.0, 0.0, static_cast<double>(params.maxP) + static_cast<double>(params.maxV)};
}

QString landscapeTitle(const SwarmParams& params, int dimension, const LandscapeDots& dots,
                       std::optional<std::uint64_t> seed, char separator) {
    const BenchmarkFunction* function = findFunction(params.funType);
    if (function == nullptr) {
        return QStringLiteral("No run yet");
    }
    const QString neighbourhood =
        params.gloLoc > 0 ? QStringLiteral("ring of %1").arg(neighbourhoodSize(params) + 1)
                          : QStringLiteral("whole swarm");
    // Each arg fills the lowest marker still left, so the calls must stay in the order of the
    // numbers.
    QString text =
        QStringLiteral("%1 \u00b7 %2 \u00d7 %3 \u00b7 %4 \u00b7 generation %5 \u00b7 best %6")
            .arg(QString::fromUtf8(function->listEntry))
            .arg(params.popSize)
            .arg(dimension)
            .arg(neighbourhood)
            .arg(dots.generation)
            .arg(shortNumber(dots.bestValue, separator));
    if (seed) {
        text += QStringLiteral(" \u00b7 seed %1").arg(QString::number(*seed));
    }
    return text;
}

LandscapeJob landscapeJob(const SwarmParams& params, const PlaneView& view,
                          const std::vector<float>& held, QSizeF size, double pixelRatio) {
    const LandscapeLayout layout = landscapeLayout(size);
    LandscapeJob job;
    job.request.function = static_cast<FunctionCode>(params.funType);
    job.request.view = view;
    // Rounded to device pixels, and at least 1 so that a plot squeezed to nothing still gives a
    // grid: 800.4 wide at ratio 1.5 is 1201 columns.
    job.request.columns =
        std::max(1, static_cast<int>(std::lround(layout.plot.width() * pixelRatio)));
    job.request.rows =
        std::max(1, static_cast<int>(std::lround(layout.plot.height() * pixelRatio)));
    job.request.held = held;
    job.lineWidth = std::max(1, static_cast<int>(std::lround(layout.line * pixelRatio)));
    return job;
}

LandscapeJob widened(LandscapeJob job, double share) {
    LandscapeRequest& request = job.request;
    PlaneView& view = request.view;
    // View and grid grow by the same factor: a share of 0.25 turns 0 to 10 into -2.5 to 12.5 and
    // 400 columns into 600.
    const double across = share * (view.right - view.left);
    const double down = share * (view.bottom - view.top);
    view = {view.left - across, view.right + across, view.top - down, view.bottom + down};
    const double grown = 1.0 + 2.0 * share;
    request.columns = std::max(1, static_cast<int>(std::lround(request.columns * grown)));
    request.rows = std::max(1, static_cast<int>(std::lround(request.rows * grown)));
    return job;
}

void takeHeat(LandscapeScene& scene, LandscapePicture picture) {
    const LandscapeRequest& request = picture.job.request;
    // This QImage only borrows the buffer of `picture`, which ends with this call, so copy() gives
    // the scene pixels of its own.
    scene.heat =
        QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), request.columns, request.rows,
               static_cast<qsizetype>(request.columns) * 4, QImage::Format_RGB32)
            .copy();
    // Kept apart from scene.view, which may have moved on while the heat map was drawn.
    scene.heatView = request.view;
    scene.scale = std::move(picture.scale);
}

}  // namespace corvane
