#pragma once

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

#include "engine/swarm_state.h"
#include "output/landscape_worker.h"
#include "output/view_frame.h"
#include "ui/landscape_picture.h"

namespace corvane {

// What the landscape window and a batch's recording of it both work out
// from a run, so that both draw the same picture of it.

// Where the scatter starts and where its first move can take it: every
// particle of generation 1.
ViewFrame wholeRange(const SwarmParams& params);

// The picture's title: function, swarm, neighbourhood, generation, best
// value and, once known, the seed.
QString landscapeTitle(const SwarmParams& params, int dimension, const LandscapeDots& dots,
                       std::optional<std::uint64_t> seed, char separator);

// The landscape under the plot of a picture of `size` logical pixels.
LandscapeJob landscapeJob(const SwarmParams& params, const PlaneView& view,
                          const std::vector<float>& held, QSizeF size, double pixelRatio);

// The same landscape with `share` of its width and height more on every
// side, at the same resolution.
LandscapeJob widened(LandscapeJob job, double share);

// A drawn landscape into the scene, as its heat map and scale.
void takeHeat(LandscapeScene& scene, LandscapePicture picture);

}  // namespace corvane
