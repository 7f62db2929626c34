#pragma once

#include <QColor>
#include <QFrame>

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "output/plot_surface.h"
#include "ui/dot_canvas.h"

namespace corvane {

// The swarm plot: a sunken frame painted from a backing image, so a repaint
// brings the dots back. It keeps two pictures: the one shown, and the next,
// into whose pixels the dots are written, from another thread if need be,
// while the shown one is painted; present() swaps them. As its first dots
// come, the next picture catches up with the shown one, so each still holds
// every dot since the last wipe: the few dots it lacks are drawn again, or
// where they are many the shown picture is copied.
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
    // Up to this many dots a picture lacks are drawn again rather than
    // copied with the rest: a copy of the whole picture costs about as
    // much as writing this many dots.
    static constexpr std::size_t kRedrawnDots = 512;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The dots of one present, kept while they are few.
    struct Dots {
        std::vector<CanvasDot> dots;
        bool kept = true;  // false: more than kRedrawnDots, not kept
        void add(std::span<const CanvasDot> more);
        void clear();
    };

    void allocate();
    // Both pictures hold the same from here on.
    void wiped();
    void catchUp();

    DotCanvas shown_;
    DotCanvas next_;
    // next_ lacks the dots shown_ got at the last present.
    bool nextBehind_ = false;
    Dots drawn_;      // into next_ since the last present
    Dots lastShown_;  // what the last present added to shown_
    QSize innerSize_;
    QColor background_;
};

// The plot's inner area in logical pixels as the window lays it out, frame
// aside: what a recording without a window draws on.
QSize plotInnerSize();

// Dots in twips placed on logical pixels, as the window's plot places
// them, and handed to draw a batch at a time.
void placeDots(std::span<const SurfaceDot> dots,
               const std::function<void(std::span<const CanvasDot>)>& draw);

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
