#pragma once

#include <QImage>
#include <QString>

#include <optional>
#include <string_view>

namespace corvane {

class PlotWidget;

// The plot's picture as it is now: its inner area without the frame, at the
// screen's pixel density (twice the logical pixels at scale 2).
QImage plotPicture(PlotWidget& plot);

// Puts the plot's picture on the clipboard as an image.
void copyPlotPicture(PlotWidget& plot);

// Writes the plot's picture as a PNG file; the message for the user naming
// the file and the reason when it cannot be written.
std::optional<QString> savePlotPicture(PlotWidget& plot, const QString& fileName);

// corvane-<function>-generation-<N>.png in the working directory, the
// function by its command-line name (sphere, schaffer-f6).
QString defaultPictureName(std::string_view function, int generation);

}  // namespace corvane
