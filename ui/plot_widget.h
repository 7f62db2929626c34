#pragma once

#include <QColor>
#include <QFrame>

#include <span>

#include "output/plot_surface.h"
#include "ui/dot_canvas.h"

namespace corvane {

// The swarm plot: a sunken frame painted from a backing image, so a repaint
// brings the dots back. It keeps two pictures: the one shown, and the next,
// into whose pixels the dots are written, from another thread if need be,
// while the shown one is painted; present() swaps them. The next picture
// starts as a copy of the shown one, made as its first dots come, so each
// still holds every dot since the last wipe.
class PlotWidget final : public QFrame {
public:
    explicit PlotWidget(QWidget* parent = nullptr);

    // Wipes both pictures to one colour.
    void fill(QColor colour);
    // Square dots of kDotSize logical pixels, each centred on its logical
    // pixel, in order, clipped to the image, into the next picture. While
    // one thread draws, another may only paint the shown picture.
    void drawDots(std::span<const CanvasDot> dots);
    // Shows the next picture; on the widget's thread, with nobody drawing.
    void present();
    QColor background() const { return background_; }
    // In device pixels: the inner area at the screen's pixel ratio.
    QSize backingSize() const { return shown_.size(); }
    // In logical pixels; kept from the last allocation because the plot asks
    // for it before every batch of dots.
    QSize innerSize() const { return innerSize_; }

    static constexpr int kDotSize = DotCanvas::kDotSize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void allocate();

    DotCanvas shown_;
    DotCanvas next_;
    // next_ lacks the dots of the picture last presented, and so has none
    // of its own.
    bool nextBehind_ = false;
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
    void setPoint(float x, float y, Rgb colour) override;
    void setPoints(std::span<const SurfaceDot> dots) override;
    void present() override;

private:
    PlotWidget& widget_;
};

}  // namespace corvane
