#include "ui/dot_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvane {

namespace {

// Where logical pixel `logical` begins in device pixels, as the picture has
// always been drawn.
int deviceEdge(int logical, double ratio) {
    return static_cast<int>(std::floor(static_cast<double>(logical) * ratio));
}

}  // namespace

DotCanvas::Axis::Axis(int visible, double ratio) : lo_(kDotSize / 2 - kDotSize) {
    // A dot centred on c covers the logical pixels from c - kDotSize / 2 on.
    const int first = lo_ - kDotSize / 2;
    margin_ = -deviceEdge(first, ratio);
    hi_ = lo_;
    while (deviceEdge(hi_ - kDotSize / 2, ratio) < visible) {
        ++hi_;
    }
    for (int logical = first; logical <= hi_ - kDotSize / 2 + kDotSize; ++logical) {
        edges_.push_back(deviceEdge(logical, ratio) + margin_);
    }
}

DotCanvas::DotCanvas(QSize visible, double ratio, QRgb background)
    : visible_(visible),
      ratio_(ratio),
      columns_(visible.width(), ratio),
      rows_(visible.height(), ratio),
      pixels_(
          static_cast<std::size_t>(columns_.padded()) * static_cast<std::size_t>(rows_.padded()),
          background),
      draw_(chooseDraw(ratio)) {}

void DotCanvas::fill(QRgb colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

void DotCanvas::copy(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int stride = columns_.padded();
    const int width = std::min(rgb.width(), visible_.width());
    for (int y = 0; y < std::min(rgb.height(), visible_.height()); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        QRgb* to = pixels_.data() + static_cast<std::ptrdiff_t>(rows_.margin() + y) * stride +
                   columns_.margin();
        std::copy(from, from + width, to);
    }
}

QImage DotCanvas::view() const {
    const int stride = columns_.padded();
    const QRgb* origin =
        pixels_.data() + static_cast<std::ptrdiff_t>(rows_.margin()) * stride + columns_.margin();
    QImage image(reinterpret_cast<const uchar*>(origin), visible_.width(), visible_.height(),
                 static_cast<qsizetype>(stride) * static_cast<qsizetype>(sizeof(QRgb)),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio_);
    return image;
}

// At a whole ratio every dot is Side device pixels a side, so the square is
// written with a fixed count per row.
template <int Side>
void DotCanvas::drawSquares(DotCanvas& canvas, std::span<const CanvasDot> dots) {
    const std::ptrdiff_t stride = canvas.columns_.padded();
    QRgb* const pixels = canvas.pixels_.data();
    const auto corner = [&](const CanvasDot& dot) {
        return pixels + canvas.rows_.start(dot.y) * stride + canvas.columns_.start(dot.x);
    };
    // Dots land anywhere, so their lines are fetched a few dots ahead:
    // otherwise each store waits for its line in turn.
    constexpr std::size_t kAhead = 8;
    for (std::size_t k = 0; k < dots.size(); ++k) {
        if (k + kAhead < dots.size()) {
            const QRgb* ahead = corner(dots[k + kAhead]);
            for (int row = 0; row < Side; ++row, ahead += stride) {
                __builtin_prefetch(ahead, 1);
            }
        }
        QRgb* line = corner(dots[k]);
        for (int row = 0; row < Side; ++row, line += stride) {
            std::fill_n(line, Side, dots[k].colour);
        }
    }
}

// At a fractional ratio a dot's width depends on where it falls.
void DotCanvas::drawSpans(DotCanvas& canvas, std::span<const CanvasDot> dots) {
    const std::ptrdiff_t stride = canvas.columns_.padded();
    for (const CanvasDot& dot : dots) {
        const int left = canvas.columns_.start(dot.x);
        const int right = canvas.columns_.end(dot.x);
        const int top = canvas.rows_.start(dot.y);
        const int bottom = canvas.rows_.end(dot.y);
        QRgb* line = canvas.pixels_.data() + top * stride;
        for (int row = top; row < bottom; ++row, line += stride) {
            std::fill(line + left, line + right, dot.colour);
        }
    }
}

DotCanvas::Draw DotCanvas::chooseDraw(double ratio) {
    constexpr std::array<Draw, 4> kWhole = {&drawSquares<kDotSize>, &drawSquares<2 * kDotSize>,
                                            &drawSquares<3 * kDotSize>, &drawSquares<4 * kDotSize>};
    const double whole = std::round(ratio);
    if (whole == ratio && whole >= 1.0 && whole <= static_cast<double>(kWhole.size())) {
        return kWhole[static_cast<std::size_t>(whole) - 1];
    }
    return &drawSpans;
}

}  // namespace corvane
