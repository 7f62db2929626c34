#pragma once

#include <QtGui/qrgb.h>
#include <QImage>
#include <QSize>

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace corvane {

// A dot centred on a logical pixel.
struct CanvasDot {
    int x;
    int y;
    QRgb colour;
};

// The plot's pixels, with a margin on every side wide enough for whatever
// part of a dot is out of sight. A dot's centre is clamped to where the dot
// can be seen or is just out of sight, and the dot is then written whole:
// no clipping, no test and no call into Qt per dot. The margins, the pixel
// edges and the way a dot is written are worked out once per allocation.
class DotCanvas {
public:
    // Logical pixels a side.
    static constexpr int kDotSize = 3;

    DotCanvas() : DotCanvas(QSize(1, 1), 1.0, 0) {}
    // visible: in device pixels; ratio: device pixels per logical pixel.
    DotCanvas(QSize visible, double ratio, QRgb background);

    QSize size() const { return visible_; }
    double ratio() const { return ratio_; }
    void fill(QRgb colour);
    // The visible part replaced by a picture of its size.
    void copy(const QImage& picture);
    // Square dots of kDotSize logical pixels, each centred on its logical
    // pixel, in order, each written over the ones before it.
    void draw(std::span<const CanvasDot> dots) { draw_(*this, dots); }
    // The visible part, read-only over these pixels; valid until the canvas
    // is replaced.
    QImage view() const;

private:
    // Where a dot centred on a logical pixel begins and ends along one axis,
    // in device pixels from the outer edge of the margin.
    class Axis {
    public:
        Axis(int visible, double ratio);
        int start(int centre) const { return edges_[index(centre)]; }
        int end(int centre) const { return edges_[index(centre) + kDotSize]; }
        int margin() const { return margin_; }
        int padded() const { return edges_.back(); }

    private:
        std::size_t index(int centre) const {
            return static_cast<std::size_t>(std::clamp(centre, lo_, hi_) - lo_);
        }

        int lo_;  // every dot centred at or before it is out of sight
        int hi_;  // likewise at or after it
        int margin_;
        std::vector<int> edges_;  // edges_[i]: logical pixel lo_ - kDotSize / 2 + i begins
    };

    using Draw = void (*)(DotCanvas&, std::span<const CanvasDot>);
    template <int Side>
    static void drawSquares(DotCanvas& canvas, std::span<const CanvasDot> dots);
    static void drawSpans(DotCanvas& canvas, std::span<const CanvasDot> dots);
    static Draw chooseDraw(double ratio);

    QSize visible_;
    double ratio_;
    Axis columns_;
    Axis rows_;
    std::vector<QRgb> pixels_;
    Draw draw_;
};

}  // namespace corvane
