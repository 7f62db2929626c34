#include "ui/plot_widget.h"

#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/dot_plotter.h"
#include "engine/vector_clones.h"
#include "ui/window_layout.h"

namespace corvane {

namespace {

constexpr int kPlotLineWidth = 2;

// Screen readers hear the plot as a picture, not as an empty frame.
QAccessibleInterface* accessiblePlot(const QString& /*className*/, QObject* object) {
    if (auto* plot = dynamic_cast<PlotWidget*>(object)) {
        return new QAccessibleWidget(plot, QAccessible::Graphic);
    }
    return nullptr;
}

}  // namespace

PlotWidget::PlotWidget(QWidget* parent)
    : QFrame(parent), background_(palette().color(QPalette::Button)) {
    [[maybe_unused]] static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessiblePlot);
        return true;
    }();
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kPlotLineWidth);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    allocate();
}

void PlotWidget::allocate() {
    const qreal ratio = devicePixelRatioF();
    innerSize_ = contentsRect().size();
    const QSize size = innerSize_ * ratio;
    shown_ = DotCanvas(size.expandedTo(QSize(1, 1)), ratio, background_.rgb());
    next_ = shown_;
    wiped();
}

void PlotWidget::wiped() {
    nextBehind_ = false;
    drawn_.clear();
    lastShown_.clear();
}

void PlotWidget::Dots::add(std::span<const CanvasDot> more) {
    if (!kept) {
        return;
    }
    if (dots.size() + more.size() > kRedrawnDots) {
        kept = false;
        dots.clear();
        return;
    }
    dots.insert(dots.end(), more.begin(), more.end());
}

void PlotWidget::Dots::clear() {
    dots.clear();
    kept = true;
}

void PlotWidget::fill(QColor colour) {
    background_ = colour;
    // The screen may have changed since the last allocation; a wipe is the
    // one moment a fresh image loses nothing.
    if (shown_.size() != contentsRect().size() * devicePixelRatioF() ||
        shown_.ratio() != devicePixelRatioF()) {
        allocate();
    } else {
        shown_.fill(colour.rgb());
        next_.fill(colour.rgb());
        wiped();
    }
    update();
}

void PlotWidget::catchUp() {
    if (lastShown_.kept) {
        next_.draw(lastShown_.dots);
    } else {
        next_ = shown_;
    }
    nextBehind_ = false;
}

void PlotWidget::drawDots(std::span<const CanvasDot> dots) {
    if (nextBehind_) {
        catchUp();
    }
    next_.draw(dots);
    drawn_.add(dots);
}

void PlotWidget::present() {
    // Without a dot since the last present the shown picture is the latest.
    if (!nextBehind_) {
        std::swap(shown_, next_);
        std::swap(lastShown_, drawn_);
        drawn_.clear();
        nextBehind_ = true;
    }
    update();
}

void PlotWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(contentsRect(), shown_.view());
    drawFrame(&painter);
}

void PlotWidget::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    allocate();
}

float PlotWidgetSurface::innerWidth() const {
    return static_cast<float>(widget_.innerSize().width() * kTwipsPerPixel);
}

float PlotWidgetSurface::innerHeight() const {
    return static_cast<float>(widget_.innerSize().height() * kTwipsPerPixel);
}

void PlotWidgetSurface::setBackground(Rgb colour) {
    widget_.fill(QColor(colour.r, colour.g, colour.b));
}

namespace {

// Far off the surface is as invisible as just off it; infinities and NaN
// go far off too. Either way the conversion to int stays defined.
int twipsToPixels(float twips) {
    constexpr float kLimit = 1.0e6F;
    const float pixels =
        std::min(std::max(-kLimit, twips), kLimit) / static_cast<float>(kTwipsPerPixel);
    // The floor as truncation, one less for a negative fraction.
    const auto truncated = static_cast<int>(pixels);
    return truncated - (static_cast<float>(truncated) > pixels ? 1 : 0);
}

// Both coordinates of every dot side by side, so the divisions go several at
// a time.
CORVANE_VECTOR_CLONES void toPixels(std::span<const float> twips, int* pixels) {
    for (std::size_t k = 0; k < twips.size(); ++k) {
        pixels[k] = twipsToPixels(twips[k]);
    }
}

void placeOnCanvas(std::span<const SurfaceDot> dots, CanvasDot* placed) {
    std::array<float, 2 * kBatchDots> twips;
    std::array<int, 2 * kBatchDots> pixels;
    for (std::size_t k = 0; k < dots.size(); ++k) {
        twips[2 * k] = dots[k].x;
        twips[2 * k + 1] = dots[k].y;
    }
    toPixels({twips.data(), 2 * dots.size()}, pixels.data());
    for (std::size_t k = 0; k < dots.size(); ++k) {
        const Rgb colour = dots[k].colour;
        placed[k] = {pixels[2 * k], pixels[2 * k + 1], qRgb(colour.r, colour.g, colour.b)};
    }
}

}  // namespace

void placeDots(std::span<const SurfaceDot> dots,
               const std::function<void(std::span<const CanvasDot>)>& draw) {
    // As many at a time as the plot hands over.
    std::array<CanvasDot, kBatchDots> batch;
    for (std::size_t first = 0; first < dots.size(); first += kBatchDots) {
        const std::size_t count = std::min(kBatchDots, dots.size() - first);
        placeOnCanvas(dots.subspan(first, count), batch.data());
        draw({batch.data(), count});
    }
}

void PlotWidgetSurface::setPoints(std::span<const SurfaceDot> dots) {
    placeDots(dots, [this](std::span<const CanvasDot> batch) { widget_.drawDots(batch); });
}

QSize plotInnerSize() {
    const int frame = 2 * kPlotLineWidth;
    return pixelRect(rowOf(Item::picSwarm1).twips).size() - QSize(frame, frame);
}

void PlotWidgetSurface::present() { widget_.present(); }

}  // namespace corvane
