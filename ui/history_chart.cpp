/*
 * Draws the best and mean fitness of a run against its generations, adding new entries as they
 * come instead of redrawing the whole run. Entries flow from the history into columns one pixel
 * wide, the columns' range sets the fitness axis, and the axes' labels set the room left for the
 * plot. follow() is the way in for new entries: it repaints a narrow strip when it can and falls
 * back to rebuild() when the run, the generation axis or the hidden state demands it. The painting
 * methods read the stored layout, axes and columns and change none of them.
 */
#include "ui/history_chart.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QLine>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>

#include "output/number_format.h"
#include "ui/palette_colours.h"

namespace corvane {

namespace {

constexpr int kPad = 8;
constexpr int kGap = 4;
constexpr int kSampleWidth = 24;
constexpr int kBestPenWidth = 2;
constexpr int kMeanPenWidth = 1;
// Wide enough for what the thickest pen and its square caps reach.
constexpr int kStripMargin = 3;
constexpr double kGridShare = 0.2;

// Screen readers hear the chart as a chart, not as an empty widget.
QAccessibleInterface* accessibleChart(const QString& /*className*/, QObject* object) {
    if (auto* chart = dynamic_cast<HistoryChart*>(object)) {
        return new QAccessibleWidget(chart, QAccessible::Chart);
    }
    // A null result lets Qt ask the other installed factories about the object.
    return nullptr;
}

QString numberText(double value, char separator) {
    return QString::fromStdString(formatGeneral(value, separator));
}

// The text role is picked against Base because that is what paintEvent() fills the background
// with.
QColor textColour(const QPalette& palette) {
    return palette.color(textRoleOn(palette, QPalette::Base));
}

QColor curveColour(const QPalette& palette, Curve curve) {
    return curve == Curve::best ? palette.color(QPalette::Highlight) : textColour(palette);
}

// A faint line between the base and the text, in any scheme.
QColor gridColour(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Base);
    const QColor text = textColour(palette);
    // A fifth of the way from base to text: on a white base (1.0) with black text (0.0) a channel
    // becomes 1.0 + 0.2 * (0.0 - 1.0) = 0.8, a light grey.
    const auto mix = [](double from, double to) { return from + kGridShare * (to - from); };
    return QColor::fromRgbF(static_cast<float>(mix(base.redF(), text.redF())),
                            static_cast<float>(mix(base.greenF(), text.greenF())),
                            static_cast<float>(mix(base.blueF(), text.blueF())));
}

QString curveName(Curve curve) {
    return curve == Curve::best ? QStringLiteral("Best fitness") : QStringLiteral("Mean fitness");
}

// Fraction 0 lands on the bottom row and 1 on the top row, since y grows downwards. In a plot with
// bottom 120 and height 101, a fraction of 0.25 gives 120 - 25 = 95. The clamp keeps a value
// beyond the axis on the plot's edge, and keeps the conversion to int within range.
int yAt(const QRect& plot, const AxisScale& axis, double value) {
    const double where = std::clamp(axis.fraction(value), 0.0, 1.0);
    return plot.bottom() - static_cast<int>(std::lround(where * (plot.height() - 1)));
}

int xAt(const QRect& plot, const AxisScale& axis, double generation) {
    return plot.left() +
           static_cast<int>(std::lround(axis.fraction(generation) * (plot.width() - 1)));
}

}  // namespace

HistoryChart::HistoryChart(const RunHistory& history, char decimalSeparator, QWidget* parent)
    : QWidget(parent), history_(history), separator_(decimalSeparator) {
    // The static makes the factory go in once per program, however many charts are made.
    [[maybe_unused]] static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleChart);
        return true;
    }();
    // Qt then skips erasing the background, so paintEvent() has to fill the whole dirty rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("chartHistory"));
    setAccessibleName(QStringLiteral("Best and mean fitness by generation"));
    // Axes for an empty run, so the layout has ticks to measure and paint before the first entry
    // arrives.
    generations_ = generationAxis(spanFor(0));
    fitness_ = fitnessAxis({});
    relayout();
}

// Brings the chart up to date with the history. While hidden it just marks itself stale, and
// showEvent() catches up once for however many calls were missed.
void HistoryChart::follow() {
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    // A new run, or fewer entries than were taken, means the columns hold values the history no
    // longer has; adding to them would mix two runs.
    if (stale_ || history_.runCount() != run_ || history_.size() < taken_) {
        rebuild();
        return;
    }
    const auto entries = history_.entries();
    int first = columns_.columns();
    int last = -1;
    for (std::size_t i = taken_; i < entries.size(); ++i) {
        const int column = columns_.add(entries[i]);
        if (column < 0) {
            // Past the generation axis: a longer one.
            rebuild();
            return;
        }
        first = std::min(first, column);
        last = std::max(last, column);
    }
    // Must come before relayout(), which refills the columns from the first taken_ entries: with
    // the old count a refill would drop the entries just added.
    taken_ = entries.size();
    if (last < 0) {
        return;
    }
    // The axis is compared, not the range, so a new extreme that leaves the axis as it was costs
    // just a strip. A different axis moves the curves and may change the label widths, hence a new
    // layout and a full repaint.
    if (AxisScale next = fitnessAxis(columns_.range()); next != fitness_) {
        fitness_ = std::move(next);
        relayout();
        update();
        return;
    }
    update(stripOf(first, last));
}

// Starts again from the whole history. The order is circular by nature: the fitness axis needs the
// columns' range, and the plot's width needs the axis labels. So the columns are filled at the
// present width first, and relayout() fills them again if the new labels change it, say from 330
// pixels to 320.
void HistoryChart::rebuild() {
    const auto entries = history_.entries();
    run_ = history_.runCount();
    taken_ = entries.size();
    stale_ = false;
    generations_ = generationAxis(spanFor(entries.empty() ? 0 : entries.back().generation));
    columns_.reset(layout_.plot.width(), static_cast<int>(generations_.high));
    columns_.addAll(entries);
    fitness_ = fitnessAxis(columns_.range());
    relayout();
    update();
}

void HistoryChart::relayout() {
    layout_ = layoutFor(fitness_, generations_);
    const int width = std::max(layout_.plot.width(), 1);
    // There is one column per pixel of plot width, so the columns are refilled when the width or
    // the generation span differs, and kept otherwise. Stopping at taken_ leaves later entries to
    // follow(), which would otherwise add them twice.
    if (width != columns_.columns() || columns_.span() != static_cast<int>(generations_.high)) {
        columns_.reset(width, static_cast<int>(generations_.high));
        columns_.addAll(history_.entries().first(taken_));
    }
}

// Measures the tick labels first, since they decide the margins, then places the texts and legend
// samples around the plot. It works from the axes passed in and returns the layout without storing
// it.
HistoryChart::Layout HistoryChart::layoutFor(const AxisScale& fitness,
                                             const AxisScale& generations) const {
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const auto widest = [&](const AxisScale& axis) {
        int most = 0;
        for (const double tick : axis.ticks) {
            most = std::max(most, metrics.horizontalAdvance(numberText(tick, separator_)));
        }
        return most;
    };
    const int fitnessWidth = widest(fitness);
    const int generationWidth = widest(generations);

    Layout layout;
    const int left = kPad + fitnessWidth + kGap;
    const int top = kPad + line + kPad;
    // Half the widest generation label, so that a label centred on the plot's right edge still
    // keeps kPad from the widget's edge.
    const int right = kPad + generationWidth / 2;
    const int bottom = kGap + line + kGap + line + kPad;
    // A QRect made from two points includes both corners, hence the - 1. In a widget 400 wide with
    // left 52 and right 18, the plot runs from 52 to 381 and is 330 wide.
    layout.plot = QRect(QPoint(left, top), QPoint(width() - 1 - right, height() - 1 - bottom));
    // A widget too small for its labels still gets a plot of one column and two rows, so later
    // code never meets an empty or negative size.
    if (layout.plot.width() < 1 || layout.plot.height() < 2) {
        layout.plot.setSize(QSize(1, 2));
    }
    const QRect& plot = layout.plot;

    const QString title = fitness.logarithmic ? QStringLiteral("Fitness (logarithmic scale)")
                                              : QStringLiteral("Fitness");
    layout.labels.push_back({QRect(kPad, kPad, metrics.horizontalAdvance(title), line), title,
                             Qt::AlignLeft | Qt::AlignVCenter});
    // The legend, right-aligned above the plot: a line sample and a name a curve.
    const auto entryWidth = [&](Curve curve) {
        return kSampleWidth + kGap + metrics.horizontalAdvance(curveName(curve));
    };
    // Starts far enough left for the legend to end at the plot's right edge. With two entries 80
    // and 90 wide and the edge at 381, x is 382 - 16 - 170 = 196; the second entry then starts at
    // 292 and ends at 381.
    int x = plot.right() + 1 - 2 * kPad * static_cast<int>(kCurves.size() - 1);
    for (const Curve curve : kCurves) {
        x -= entryWidth(curve);
    }
    for (const Curve curve : kCurves) {
        // The samples go in the order of kCurves, and paintText() relies on that to find a
        // sample's colour by its index.
        layout.samples.emplace_back(x, kPad + line / 2 - 1, kSampleWidth, kBestPenWidth);
        x += kSampleWidth + kGap;
        const QString name = curveName(curve);
        const int nameWidth = metrics.horizontalAdvance(name);
        layout.labels.push_back(
            {QRect(x, kPad, nameWidth, line), name, Qt::AlignLeft | Qt::AlignVCenter});
        x += nameWidth + 2 * kPad;
    }
    for (const double tick : fitness.ticks) {
        const int y = yAt(plot, fitness, tick);
        layout.labels.push_back({QRect(kPad, y - line / 2, fitnessWidth, line),
                                 numberText(tick, separator_), Qt::AlignRight | Qt::AlignVCenter});
    }
    const int labelTop = plot.bottom() + 1 + kGap;
    for (const double tick : generations.ticks) {
        const QString text = numberText(tick, separator_);
        const int textWidth = metrics.horizontalAdvance(text);
        const int centre = xAt(plot, generations, tick);
        layout.labels.push_back(
            {QRect(centre - textWidth / 2, labelTop, textWidth, line), text, Qt::AlignCenter});
    }
    const QString axisName = QStringLiteral("Generation");
    const int nameWidth = metrics.horizontalAdvance(axisName);
    layout.labels.push_back(
        {QRect(plot.center().x() - nameWidth / 2, labelTop + line + kGap, nameWidth, line),
         axisName, Qt::AlignCenter});
    return layout;
}

std::vector<QRect> HistoryChart::textBoxes() const {
    std::vector<QRect> boxes;
    for (const Label& label : layout_.labels) {
        boxes.push_back(label.box);
    }
    return boxes;
}

int HistoryChart::yOf(double value) const { return yAt(layout_.plot, fitness_, value); }

// The area to repaint after columns first to last have changed. It reaches back to the nearest
// filled column, because the line joining that column to the new ones is new as well: with first
// 40 and the nearest filled column 30, the strip starts at column 30 less the margin. At the run's
// start the search ends at -1 and column 0 is used.
QRect HistoryChart::stripOf(int first, int last) const {
    int from = first - 1;
    while (from >= 0 && !columns_.filled(Curve::best, from) &&
           !columns_.filled(Curve::mean, from)) {
        --from;
    }
    const QRect& plot = layout_.plot;
    const int left = xOfColumn(std::max(from, 0)) - kStripMargin;
    const int right = xOfColumn(last) + kStripMargin;
    return QRect(QPoint(left, plot.top()), QPoint(right, plot.bottom())) & plot;
}

void HistoryChart::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    const QPalette& colours = palette();
    painter.fillRect(dirty, colours.color(QPalette::Base));
    paintText(painter, dirty);

    const QRect& plot = layout_.plot;
    const QRect inside = plot & dirty;
    if (inside.isEmpty()) {
        return;
    }
    // Keeps thick pens and square caps off the labels around the plot, which are already painted
    // by now.
    painter.setClipRect(inside);
    paintGrid(painter);
    // Pixel offsets serve as column numbers here. The margin takes in columns just outside the
    // dirty area whose pen strokes reach into it.
    const int firstColumn = std::max(inside.left() - plot.left() - kStripMargin, 0);
    const int lastColumn =
        std::min(inside.right() - plot.left() + kStripMargin, columns_.columns() - 1);
    // The best over the mean, where they meet.
    paintCurve(painter, Curve::mean, firstColumn, lastColumn);
    paintCurve(painter, Curve::best, firstColumn, lastColumn);
    painter.setPen(textColour(colours));
    painter.setBrush(Qt::NoBrush);
    // With a one pixel pen drawRect() covers one pixel more than the rectangle's size each way, so
    // the frame is shrunk to stay on the plot's last column and row.
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
}

void HistoryChart::paintText(QPainter& painter, const QRect& dirty) const {
    const QPalette& colours = palette();
    painter.setPen(textColour(colours));
    for (const Label& label : layout_.labels) {
        if (label.box.intersects(dirty)) {
            painter.drawText(label.box, label.flags, label.text);
        }
    }
    for (std::size_t i = 0; i < layout_.samples.size(); ++i) {
        const QRect& sample = layout_.samples[i];
        if (sample.intersects(dirty)) {
            painter.fillRect(sample, curveColour(colours, kCurves.at(i)));
        }
    }
}

void HistoryChart::paintGrid(QPainter& painter) const {
    const QRect& plot = layout_.plot;
    painter.setPen(gridColour(palette()));
    for (const double tick : fitness_.ticks) {
        const int y = yOf(tick);
        painter.drawLine(plot.left(), y, plot.right(), y);
    }
    for (const double tick : generations_.ticks) {
        const int x = xAt(plot, generations_, tick);
        painter.drawLine(x, plot.top(), x, plot.bottom());
    }
}

void HistoryChart::paintCurve(QPainter& painter, Curve curve, int firstColumn,
                              int lastColumn) const {
    // From the filled column before the range to the one after it, so the
    // joins into the range are drawn too.
    int from = firstColumn - 1;
    while (from > 0 && !columns_.filled(curve, from)) {
        --from;
    }
    int to = lastColumn + 1;
    while (to < columns_.columns() - 1 && !columns_.filled(curve, to)) {
        ++to;
    }
    from = std::max(from, 0);
    to = std::min(to, columns_.columns() - 1);

    // A filled column becomes a vertical line over its range, joined from the previous column's
    // last value to its own first. A column that took 9, 4 and 6 is entered at 9, drawn from 9 to
    // 4 and left at 6. This keeps spikes visible when many generations share a pixel.
    std::vector<QLine> lines;
    int previous = -1;
    for (int column = from; column <= to; ++column) {
        if (!columns_.filled(curve, column)) {
            continue;
        }
        const ColumnSpread& spread = columns_.spread(curve, column);
        const int x = xOfColumn(column);
        if (previous >= 0) {
            lines.emplace_back(xOfColumn(previous), yOf(columns_.spread(curve, previous).last), x,
                               yOf(spread.first));
        }
        // A column with a single value gives a line of no length, which the square cap turns into
        // a dot.
        lines.emplace_back(x, yOf(spread.range.high), x, yOf(spread.range.low));
        previous = column;
    }
    const int width = curve == Curve::best ? kBestPenWidth : kMeanPenWidth;
    painter.setPen(QPen(curveColour(palette(), curve), width, Qt::SolidLine, Qt::SquareCap));
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

void HistoryChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No update() is needed: Qt repaints the widget after a resize.
    relayout();
}

void HistoryChart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) {
        rebuild();
    }
}

void HistoryChart::changeEvent(QEvent* event) {
    // Label sizes depend on the font, so the layout is made anew; colours are read from the
    // palette while painting, so a palette change needs just a repaint.
    if (event->type() == QEvent::FontChange) {
        relayout();
        update();
    } else if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace corvane
