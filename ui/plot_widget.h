#pragma once

#include <QColor>
#include <QFrame>

#include <span>

#include "output/plot_surface.h"
#include "ui/dot_canvas.h"

namespace corvane {

// The swarm plot: a sunken frame painted from a backing image, so a repaint
// brings the dots back. Dots are written straight into the image's pixels;
// update() shows them.
class PlotWidget final : public QFrame {
public:
    explicit PlotWidget(QWidget* parent = nullptr);

    // Wipes the picture to one colour.
    void fill(QColor colour);
    // Square dots of kDotSize logical pixels, each centred on its logical
    // pixel, in order, clipped to the image.
    void drawDots(std::span<const CanvasDot> dots) { canvas_.draw(dots); }
    QColor background() const { return background_; }
    // In device pixels: the inner area at the screen's pixel ratio.
    QSize backingSize() const { return canvas_.size(); }
    // In logical pixels; kept from the last allocation because the plot asks
    // for it before every batch of dots.
    QSize innerSize() const { return innerSize_; }

    static constexpr int kDotSize = DotCanvas::kDotSize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void allocate();

    DotCanvas canvas_;
    QSize innerSize_;
    QColor background_;
};

// What output/ draws on: the plot's inner area measured in twips.
class PlotWidgetSurface final : public PlotSurface {
public:
    explicit PlotWidgetSurface(PlotWidget& widget) : widget_(widget) {}

    float innerWidth() const override;
    float innerHeight() const override;
    void setBackground(Rgb colour) override;
    void setPoints(std::span<const SurfaceDot> dots) override;
    void present() override;

private:
    PlotWidget& widget_;
};

}  // namespace corvane
