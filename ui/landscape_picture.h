#pragma once

#include <QImage>
#include <QPalette>
#include <QRectF>
#include <QSize>
#include <QString>

#include "output/landscape_colours.h"
#include "output/landscape_dots.h"
#include "output/landscape_grid.h"

class QPainter;

namespace corvane {

// Where the parts of a landscape picture go in a picture of a given size.
// Every text, line and marker follows the picture's size, so the same view
// reads from the back of a lecture hall at full screen.
struct LandscapeLayout {
    QRectF plot;  // the heat map, the swarm and the axes' frame
    QRectF colourBar;
    QPointF title;  // the title's baseline centre
    double fontPixels = 12.0;
    double line = 1.0;    // the width of the axes and the ticks
    double marker = 4.0;  // the radius of a particle's marker
};

LandscapeLayout landscapeLayout(QSizeF size);

// Everything one picture shows.
struct LandscapeScene {
    PlaneView view;  // the plane under the layout's plot rectangle
    // The last landscape drawn, over the view it was drawn for; null until
    // one is there. A newer view shows it moved and scaled meanwhile.
    QImage heat;
    PlaneView heatView;
    ColourScale scale;
    LandscapeDots dots;
    bool personalBests = true;
    QString title;
    // What the plot rectangle says while there is no run to show; empty
    // once there is.
    QString emptyText;
    char decimalSeparator = '.';
};

// Draws the scene into a picture of `size` logical pixels on the painter,
// the window's colours (text, axes, background) from the palette. The
// window, its Copy and Save Picture and any picture drawn without a window
// all come through here.
void paintLandscape(QPainter& painter, const LandscapeScene& scene, QSizeF size,
                    const QPalette& palette);

// The same into an image of `size` logical pixels at the pixel ratio.
QImage landscapeImage(const LandscapeScene& scene, QSize size, double pixelRatio,
                      const QPalette& palette);

// A tick label: round decimals, as many as the step between ticks needs, with
// a real minus sign.
QString tickText(double value, double step, char decimalSeparator);
// A power of ten with a superscript exponent: 10⁻³.
QString powerText(double value);

}  // namespace corvane
