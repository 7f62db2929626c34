#include "ui/plot_widget.h"

#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "ui/window_layout.h"

namespace corvane {

namespace {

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
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    allocate();
}

void PlotWidget::allocate() {
    const qreal ratio = devicePixelRatioF();
    innerSize_ = contentsRect().size();
    const QSize size = innerSize_ * ratio;
    image_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    image_.fill(background_);
}

void PlotWidget::fill(QColor colour) {
    background_ = colour;
    // The screen may have changed since the last allocation; a wipe is the
    // one moment a fresh image loses nothing.
    if (image_.size() != contentsRect().size() * devicePixelRatioF() ||
        image_.devicePixelRatio() != devicePixelRatioF()) {
        allocate();
    } else {
        image_.fill(colour);
    }
    update();
}

void PlotWidget::drawDot(int x, int y, QRgb colour) {
    const qreal ratio = image_.devicePixelRatio();
    const int half = kDotSize / 2;
    const int left = std::max(0, static_cast<int>(std::floor((x - half) * ratio)));
    const int top = std::max(0, static_cast<int>(std::floor((y - half) * ratio)));
    const int right =
        std::min(image_.width(), static_cast<int>(std::floor((x - half + kDotSize) * ratio)));
    const int bottom =
        std::min(image_.height(), static_cast<int>(std::floor((y - half + kDotSize) * ratio)));
    if (left >= right || top >= bottom) {
        return;
    }
    // One detach check per dot, not one per row.
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    for (int row = top; row < bottom; ++row) {
        auto* line = reinterpret_cast<QRgb*>(bits + row * stride);
        std::fill(line + left, line + right, colour);
    }
}

void PlotWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(contentsRect(), image_);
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

void PlotWidgetSurface::setPoint(float x, float y, Rgb colour) {
    // Far off the surface is as invisible as just off it, and keeps the
    // conversion to int defined.
    const auto toPixels = [](float twips) {
        constexpr float kLimit = 1.0e6F;
        const float bounded = std::clamp(twips, -kLimit, kLimit);
        return static_cast<int>(std::floor(bounded / static_cast<float>(kTwipsPerPixel)));
    };
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    widget_.drawDot(toPixels(x), toPixels(y), qRgb(colour.r, colour.g, colour.b));
}

void PlotWidgetSurface::present() { widget_.update(); }

}  // namespace corvane
