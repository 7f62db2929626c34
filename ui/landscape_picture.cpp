/*
 * Paints the landscape picture: heat map, swarm markers, axes, colour bar and title.
 * paintLandscape() derives one LandscapeLayout from the picture's size and hands it, with the
 * scene, to a helper for each part, so the parts agree on positions and sizes. Plane coordinates
 * become pixels through pixelX and pixelY with the scene's current view, for heat, dots and ticks
 * alike, which keeps them aligned. Later parts paint over earlier ones, so the order of the calls
 * matters. landscapeImage() runs the same painting into an image.
 */
#include "ui/landscape_picture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

#include "output/round_ticks.h"
#include "output/view_frame.h"

namespace corvane {

namespace {

// Sizes as shares of the picture's shorter side.
constexpr double kFontShare = 1.0 / 36.0;
constexpr double kLineShare = 1.0 / 540.0;
constexpr double kMarkerShare = 1.0 / 150.0;
// The floors take over in small pictures: the font's below a shorter side of 360, the marker's
// below 450.
constexpr double kSmallestFont = 10.0;
constexpr double kSmallestMarker = 3.0;
// A title too wide shrinks to this share of its size before it is cut.
constexpr double kTightestTitle = 0.6;
// A tick label takes about this many font sizes along its axis.
constexpr double kTickSpacing = 7.0;

QColor colourOf(Rgb rgb) { return {rgb.r, rgb.g, rgb.b}; }

QFont fontOf(double pixels) {
    QFont font;
    // Qt takes whole pixel sizes above 0 only, hence the rounding and the floor of 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return font;
}

// Picks the shape in markerSprite(). paintLandscape() stamps the kinds in this order, so the
// global best ends up on top.
enum class Marker { personalBest, particle, neighbourhoodBest, globalBest };

// One marker, drawn once per size and stamped at every dot: a large swarm
// has tens of thousands. Each has a dark rim, so it stands out on both ends
// of the scale, and a shape of its own.
QImage markerSprite(Marker kind, double radius, double line, double pixelRatio) {
    const double outer = radius * (kind == Marker::globalBest ? 2.4 : 1.3) + line;
    const int side = static_cast<int>(std::ceil(2.0 * outer * pixelRatio)) + 2;
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so that all drawing below is in logical units while the
    // sprite keeps the device's full resolution.
    sprite.setDevicePixelRatio(pixelRatio);
    // A new QImage holds undefined pixels, and what the shape leaves free must let the heat map
    // through.
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(side / pixelRatio / 2.0, side / pixelRatio / 2.0);
    const QPen rim(Qt::black, line * 1.5);
    switch (kind) {
        case Marker::personalBest:
            painter.setBrush(Qt::NoBrush);
            // The ring is stroked twice: the red stroke, 1.4 lines wide, lies on a black one of 3
            // lines and leaves 0.8 of a line dark on either side.
            painter.setPen(QPen(Qt::black, line * 3.0));
            painter.drawEllipse(centre, radius * 1.1, radius * 1.1);
            painter.setPen(QPen(colourOf(kRed), line * 1.4));
            painter.drawEllipse(centre, radius * 1.1, radius * 1.1);
            break;
        case Marker::particle:
            painter.setPen(rim);
            painter.setBrush(colourOf(kRed));
            painter.drawEllipse(centre, radius, radius);
            break;
        case Marker::neighbourhoodBest: {
            const double r = radius * 1.3;
            const std::array<QPointF, 4> diamond{centre + QPointF(0, -r), centre + QPointF(r, 0),
                                                 centre + QPointF(0, r), centre + QPointF(-r, 0)};
            painter.setPen(rim);
            painter.setBrush(colourOf(kYellow));
            painter.drawPolygon(diamond.data(), static_cast<int>(diamond.size()));
            break;
        }
        case Marker::globalBest: {
            QPainterPath star;
            constexpr int kPoints = 5;
            // Ten corners 36 degrees apart, alternating between tip and notch. The quarter turn
            // taken off puts the first tip at the top, since y grows downwards.
            for (int k = 0; k < 2 * kPoints; ++k) {
                const double r = radius * (k % 2 == 0 ? 2.4 : 1.0);
                const double angle = M_PI * k / kPoints - M_PI / 2.0;
                const QPointF p = centre + QPointF(r * std::cos(angle), r * std::sin(angle));
                k == 0 ? star.moveTo(p) : star.lineTo(p);
            }
            star.closeSubpath();
            painter.setPen(QPen(Qt::black, line * 2.0));
            painter.setBrush(colourOf(kWhite));
            painter.drawPath(star);
            break;
        }
    }
    return sprite;
}

// Places markers for one painting. It holds references only, so scene, layout and painter must
// outlive it.
struct Stamp {
    const LandscapeScene& scene;
    const LandscapeLayout& layout;
    QPainter& painter;

    QPointF at(PlanePoint p) const {
        return {layout.plot.left() + pixelX(scene.view, layout.plot.width(), p.x),
                layout.plot.top() + pixelY(scene.view, layout.plot.height(), p.y)};
    }

    void all(std::span<const PlanePoint> points, Marker kind) const {
        // The sprite is made at the ratio of the device painted on, so it is not rescaled when
        // stamped.
        const double ratio = painter.device()->devicePixelRatioF();
        const QImage sprite = markerSprite(kind, layout.marker, layout.line, ratio);
        // An image's width counts device pixels; dividing by the ratio brings it back to the
        // logical units of the layout.
        const QPointF half(sprite.width() / ratio / 2.0, sprite.height() / ratio / 2.0);
        // Widened by half a sprite, so a dot just outside the plot still shows the part of its
        // marker that reaches in. Dots farther off are skipped, which saves the drawing.
        const QRectF reach = layout.plot.adjusted(-half.x(), -half.y(), half.x(), half.y());
        for (const PlanePoint p : points) {
            const QPointF centre = at(p);
            if (reach.contains(centre)) {
                painter.drawImage(centre - half, sprite);
            }
        }
    }
};

void paintHeat(QPainter& painter, const LandscapeScene& scene, const LandscapeLayout& layout,
               const QPalette& palette) {
    const QRectF& plot = layout.plot;
    painter.fillRect(plot, palette.color(QPalette::Base));
    if (!scene.emptyText.isEmpty()) {
        painter.setPen(palette.color(QPalette::Text));
        painter.setFont(fontOf(layout.fontPixels));
        painter.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, scene.emptyText);
        return;
    }
    if (scene.heat.isNull()) {
        return;
    }
    // The corners of the view the image was drawn for, placed in the current view. After zooming
    // in to half the width, the target is twice as wide as the plot.
    const PlaneView& from = scene.heatView;
    const QRectF target(QPointF(plot.left() + pixelX(scene.view, plot.width(), from.left),
                                plot.top() + pixelY(scene.view, plot.height(), from.top)),
                        QPointF(plot.left() + pixelX(scene.view, plot.width(), from.right),
                                plot.top() + pixelY(scene.view, plot.height(), from.bottom)));
    // Only the part over the plot, from the matching part of the image: a
    // view zoomed far past the last landscape would stretch it beyond what
    // the painter's coordinates hold, or, once the view has no width left,
    // to an infinite distance.
    const QRectF shown = target.intersected(plot);
    // Image pixels per logical pixel. An image 400 wide over a target 800 wide gives 0.5, so a
    // plot starting 200 into the target reads from image column 100.
    const double perX = scene.heat.width() / target.width();
    const double perY = scene.heat.height() / target.height();
    const QRectF source((shown.left() - target.left()) * perX, (shown.top() - target.top()) * perY,
                        shown.width() * perX, shown.height() * perY);
    // Written as a negated comparison so that a NaN, which a target without width can lead to, is
    // turned away as well.
    if (shown.isEmpty() || !(source.width() > 0.0 && source.height() > 0.0)) {
        return;
    }
    painter.drawImage(shown, scene.heat, source);
}

void paintAxes(QPainter& painter, const LandscapeScene& scene, const LandscapeLayout& layout,
               const QPalette& palette) {
    const QRectF& plot = layout.plot;
    const QColor ink = palette.color(QPalette::WindowText);
    painter.setPen(QPen(ink, layout.line));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
    const QFont font = fontOf(layout.fontPixels);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double tick = layout.fontPixels * 0.4;
    const PlaneView& view = scene.view;

    // One tick per seven font sizes of width, but at least two are asked for: a plot 840 wide with
    // a font of 12 asks for 10.
    const std::vector<double> xs = roundTicks(
        view.left, view.right,
        std::max(2, static_cast<int>(plot.width() / (kTickSpacing * layout.fontPixels))));
    // tickText() takes its number of decimals from the step; with fewer than two ticks there is no
    // distance to measure, and 1 stands in.
    const double xStep = xs.size() > 1 ? xs[1] - xs[0] : 1.0;
    for (const double x : xs) {
        const double px = plot.left() + pixelX(view, plot.width(), x);
        painter.drawLine(QPointF(px, plot.bottom()), QPointF(px, plot.bottom() + tick));
        const QString text = tickText(x, xStep, scene.decimalSeparator);
        const double width = metrics.horizontalAdvance(text);
        painter.drawText(QPointF(px - width / 2.0, plot.bottom() + tick + metrics.ascent()), text);
    }
    // Labels on this axis stack by their height, not their width, so three font sizes apiece are
    // enough.
    const std::vector<double> ys =
        roundTicks(view.top, view.bottom,
                   std::max(2, static_cast<int>(plot.height() / (3.0 * layout.fontPixels))));
    const double yStep = ys.size() > 1 ? ys[1] - ys[0] : 1.0;
    // Collected while the labels are drawn, since the axis name further down has to stand to the
    // left of the widest.
    double widest = 0.0;
    for (const double y : ys) {
        const double py = plot.top() + pixelY(view, plot.height(), y);
        painter.drawLine(QPointF(plot.left() - tick, py), QPointF(plot.left(), py));
        const QString text = tickText(y, yStep, scene.decimalSeparator);
        const double width = metrics.horizontalAdvance(text);
        widest = std::max(widest, width);
        // The text is placed by its baseline. With ascent 12 and descent 4 the baseline goes 4
        // below the tick, and the text reaches 8 to either side of it.
        painter.drawText(QPointF(plot.left() - tick * 1.5 - width,
                                 py + (metrics.ascent() - metrics.descent()) / 2.0),
                         text);
    }
    const QString x1 = QStringLiteral("x\u2081");
    painter.drawText(QPointF(plot.center().x() - metrics.horizontalAdvance(x1) / 2.0,
                             plot.bottom() + tick + metrics.height() + metrics.ascent()),
                     x1);
    const QString x2 = QStringLiteral("x\u2082");
    // Wide labels would push the name out of the picture; the maximum holds it 0.3 font sizes from
    // the left edge.
    painter.drawText(QPointF(std::max(layout.fontPixels * 0.3, plot.left() - tick * 2.5 - widest -
                                                                   metrics.horizontalAdvance(x2)),
                             plot.center().y() + metrics.ascent() / 2.0),
                     x2);
}

void paintColourBar(QPainter& painter, const LandscapeScene& scene, const LandscapeLayout& layout,
                    const QPalette& palette) {
    if (scene.heat.isNull()) {
        return;
    }
    const QRectF& bar = layout.colourBar;
    constexpr int kSteps = 256;
    QImage strip(1, kSteps, QImage::Format_RGB32);
    for (int k = 0; k < kSteps; ++k) {
        // Row 0 is the top and takes the high end of the scale. Each row has the colour of its
        // middle, so the first is at 1 - 0.5 / 256, about 0.998.
        strip.setPixelColor(0, k, colourOf(scaleColour(1.0 - (k + 0.5) / kSteps)));
    }
    painter.drawImage(bar, strip);
    const QColor ink = palette.color(QPalette::WindowText);
    painter.setPen(QPen(ink, layout.line));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bar);
    const QFont font = fontOf(layout.fontPixels);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const std::vector<double>& ticks = scene.scale.ticks;
    const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
    // One form a bar: powers of ten where every value named is one.
    const bool powers =
        scene.scale.logarithmic && std::all_of(ticks.begin(), ticks.end(), [](double value) {
            // Rounds to the nearest power and compares: 100 comes back as 100, while 200 also
            // gives 100 and so fails.
            return value == std::pow(10.0, std::round(std::log10(value)));
        });
    for (const double value : ticks) {
        const double py = bar.bottom() - scalePosition(scene.scale, value) * bar.height();
        painter.drawLine(QPointF(bar.right(), py),
                         QPointF(bar.right() + layout.fontPixels * 0.4, py));
        const QString text =
            powers ? powerText(value) : tickText(value, step, scene.decimalSeparator);
        painter.drawText(QPointF(bar.right() + layout.fontPixels * 0.6,
                                 py + (metrics.ascent() - metrics.descent()) / 2.0),
                         text);
    }
}

void paintTitle(QPainter& painter, const LandscapeScene& scene, const LandscapeLayout& layout,
                const QPalette& palette, QSizeF size) {
    const double room = size.width() - layout.fontPixels;
    // Too wide, the title shrinks a little before it is cut: its end holds
    // the seed, which repeats the run.
    const double wide = QFontMetricsF(fontOf(layout.fontPixels)).horizontalAdvance(scene.title);
    // With room for 800, a title 1000 wide is drawn at 0.8 of its size. One 1600 wide would need
    // 0.5, stops at 0.6 and is cut by elidedText().
    const double share = wide > room ? std::max(kTightestTitle, room / wide) : 1.0;
    // Rounded down, since fontOf() rounds to the nearest pixel and could otherwise make the title
    // wider than its room.
    const QFont font = fontOf(std::floor(layout.fontPixels * share));
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::WindowText));
    const QFontMetricsF metrics(font);
    const QString text = metrics.elidedText(scene.title, Qt::ElideRight, room);
    painter.drawText(
        QPointF(layout.title.x() - metrics.horizontalAdvance(text) / 2.0, layout.title.y()), text);
}

}  // namespace

// The margins are multiples of the font size, so they grow with the text they hold. A picture of
// 960 × 720 has a font of 20 and a plot of 720 × 608 at (112, 48); the colour bar runs from 856 to
// 878, which leaves 82 for its labels.
LandscapeLayout landscapeLayout(QSizeF size) {
    LandscapeLayout layout;
    const double shorter = std::min(size.width(), size.height());
    const double font = std::max(kSmallestFont, shorter * kFontShare);
    layout.fontPixels = font;
    layout.line = std::max(1.0, shorter * kLineShare);
    layout.marker = std::max(kSmallestMarker, shorter * kMarkerShare);
    const double top = 2.4 * font;
    const double bottom = 3.2 * font;
    const double left = 5.6 * font;
    const double right = 6.4 * font;
    // The floor of 1 keeps the plot from getting a zero or negative size in a picture smaller than
    // its margins.
    layout.plot = QRectF(left, top, std::max(1.0, size.width() - left - right),
                         std::max(1.0, size.height() - top - bottom));
    layout.colourBar = QRectF(layout.plot.right() + 1.2 * font, layout.plot.top(), 1.1 * font,
                              layout.plot.height());
    layout.title = QPointF(size.width() / 2.0, 1.6 * font);
    return layout;
}

void paintLandscape(QPainter& painter, const LandscapeScene& scene, QSizeF size,
                    const QPalette& palette) {
    const LandscapeLayout layout = landscapeLayout(size);
    painter.fillRect(QRectF(QPointF(0, 0), size), palette.color(QPalette::Window));
    paintHeat(painter, scene, layout, palette);
    // paintHeat() has put the message in the plot by now; without a run there are no dots, axes or
    // scale to add, only the title.
    if (!scene.emptyText.isEmpty()) {
        paintTitle(painter, scene, layout, palette, size);
        return;
    }
    {
        const Stamp stamp{scene, layout, painter};
        painter.save();
        // Cuts off markers at the plot's edge. The restore() below has to come before the axes,
        // whose ticks and labels lie outside this rectangle.
        painter.setClipRect(layout.plot);
        if (scene.personalBests) {
            stamp.all(scene.dots.personalBests, Marker::personalBest);
        }
        stamp.all(scene.dots.particles, Marker::particle);
        stamp.all(scene.dots.neighbourhoodBests, Marker::neighbourhoodBest);
        if (scene.dots.globalBest) {
            // Views the one optional point as a span of length 1, so it takes the same path as the
            // lists.
            stamp.all({&*scene.dots.globalBest, 1}, Marker::globalBest);
        }
        painter.restore();
    }
    paintAxes(painter, scene, layout, palette);
    paintColourBar(painter, scene, layout, palette);
    paintTitle(painter, scene, layout, palette, size);
}

QImage landscapeImage(const LandscapeScene& scene, QSize size, double pixelRatio,
                      const QPalette& palette) {
    // Allocated in device pixels, while paintLandscape() gets the logical size. The pixels start
    // undefined; its background fill covers them.
    QImage image(size * pixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintLandscape(painter, scene, QSizeF(size), palette);
    return image;
}

QString tickText(double value, double step, char decimalSeparator) {
    // Large round values as a digit or two times a power of ten, which a
    // label beside the colour bar has room for.
    constexpr double kLongFrom = 1e5;
    if (std::abs(value) >= kLongFrom) {
        // The power of ten at or below the step, which must be above 0 for its logarithm. 250000
        // with step 50000 gives 10⁴, and the label becomes 25×10⁴.
        const double decade = std::pow(10.0, std::floor(std::log10(step)));
        QString text = tickText(value / decade, step / decade, decimalSeparator);
        return text + QStringLiteral("\u00d7") + powerText(decade);
    }
    // A step of 0.2 needs 1 decimal, 0.05 needs 2, and 1 or more needs none. The small amount
    // taken off stops a rounding error in the logarithm of 0.01 from asking for a third.
    const int decimals =
        step > 0.0 ? std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9))) : 0;
    QString text = QString::number(value, 'f', decimals);
    // QString::number writes a point whatever the locale, so replacing it is enough.
    text.replace(QLatin1Char('.'), QLatin1Char(decimalSeparator));
    text.replace(QLatin1Char('-'), QChar(0x2212));
    return text;
}

QString powerText(double value) {
    // Indexed by digit. The superscripts do not follow one another in Unicode, so they cannot be
    // reached by adding an offset.
    static constexpr std::array<char16_t, 10> kSuperscripts{
        u'\u2070', u'\u00b9', u'\u00b2', u'\u00b3', u'\u2074',
        u'\u2075', u'\u2076', u'\u2077', u'\u2078', u'\u2079'};
    // Expects a positive power of ten. The logarithm may fall just beside a whole number, so it is
    // rounded, not truncated: 0.001 gives -3.
    const auto exponent = static_cast<int>(std::lround(std::log10(value)));
    QString text = QStringLiteral("10");
    if (exponent < 0) {
        text += QChar(0x207b);
    }
    for (const QChar digit : QString::number(std::abs(exponent))) {
        text += QChar(kSuperscripts[static_cast<std::size_t>(digit.digitValue())]);
    }
    return text;
}

}  // namespace corvane
