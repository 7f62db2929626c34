/*
 * Draws a run's best and mean fitness by generation, and repaints just a strip when new
 * generations fit the axes already shown. The history's entries are gathered in columns_, one
 * column for each pixel of the plot's width, while layout_ holds the boxes, fonts and pen widths.
 * follow() adds the entries past taken_, or calls rebuild() for another run or a longer generation
 * axis. relayout() needs both axes set first, because their labels' widths decide the plot's
 * rectangle and so the number of columns. paintEvent() reads this state and changes none of it; a
 * hidden chart is marked stale_ and rebuilt when shown.
 */
#include "ui/history_chart.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLine>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/entry_fields.h"
#include "ui/palette_colours.h"

namespace corvane {

namespace {

// How far a line must stand from its ground to be seen (WCAG's 3 : 1 for
// graphics), and the steps towards the text colour a pale highlight takes.
constexpr double kVisibleContrast = 3.0;
constexpr int kHighlightSteps = 10;

// At the chart's usual size, in pixels; all grow with it.
constexpr double kPad = 8.0;
constexpr double kGap = 4.0;
constexpr double kSampleWidth = 24.0;
constexpr double kBestPenWidth = 2.0;
constexpr double kMeanPenWidth = 1.0;
constexpr double kMinErrorPenWidth = 2.0;
// The grid lies a fifth of the way from the base to the text colour: on a white base with black
// text each channel is 1.0 + 0.2 * (0.0 - 1.0) = 0.8, a light grey.
constexpr double kGridShare = 0.2;
// The title a little larger than the rest.
constexpr double kHeadingGrowth = 1.25;
// A title too wide for the window shrinks to this share of its size before
// it is cut: its end holds the seed, which repeats the run.
constexpr double kTightestTitle = 0.6;

// Changes the font in place, so it must run before any metrics are taken from that font. What is
// still too wide at the smallest share is left for the caller to elide.
void fitTitle(QFont& font, const QString& title, int room) {
    const int wide = QFontMetrics(font).horizontalAdvance(title);
    // A width of zero, as of an empty title, returns here too, which keeps the division below from
    // a zero divisor.
    if (wide <= room || wide <= 0) {
        return;
    }
    // A title 500 pixels wide in a room of 400 gives 0.8, so a 20 pixel font becomes 16. In a room
    // of 200 the share would be 0.4, is held at 0.6, and the font becomes 12. Rounding down keeps
    // the size from ending above the share.
    const double share = std::max(kTightestTitle, static_cast<double>(room) / wide);
    font.setPixelSize(std::max(1, static_cast<int>(std::floor(font.pixelSize() * share))));
}

// Screen readers hear the chart as a chart, not as an empty widget.
QAccessibleInterface* accessibleChart(const QString& /*className*/, QObject* object) {
    if (auto* chart = dynamic_cast<HistoryChart*>(object)) {
        return new QAccessibleWidget(chart, QAccessible::Chart);
    }
    // Null tells Qt that this factory has nothing for the object, and it goes on to its other
    // factories.
    return nullptr;
}

int scaled(double pixels, double scale) {
    return std::max(1, static_cast<int>(std::lround(pixels * scale)));
}

std::vector<QString> qtTexts(const TickLabels& labels) {
    std::vector<QString> texts;
    for (const std::string& text : labels.texts) {
        texts.push_back(QString::fromStdString(text));
    }
    return texts;
}

// The axis's name, with the power of ten its labels leave out.
QString axisName(const QString& name, const TickLabels& labels) {
    return labels.power == 0 ? name
                             : QStringLiteral("%1 (× %2)")
                                   .arg(name, QString::fromStdString(powerOfTen(labels.power)));
}

QColor textColour(const QPalette& palette) {
    return palette.color(textRoleOn(palette, QPalette::Base));
}

// The colour share of the way from one colour to the other.
QColor mixed(const QColor& from, const QColor& to, double share) {
    // QColor's channels run from 0 to 1 here, and a share from 0 to 1 keeps the result between the
    // two colours, so fromRgbF gets values in its range.
    const auto mix = [share](double a, double b) {
        return static_cast<float>(a + share * (b - a));
    };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()));
}

// A faint line between the base and the text, in any scheme.
QColor gridColour(const QPalette& palette) {
    return mixed(palette.color(QPalette::Base), textColour(palette), kGridShare);
}

QString curveName(Curve curve) {
    return curve == Curve::best ? QStringLiteral("Best fitness") : QStringLiteral("Mean fitness");
}

// The field's own caption.
QString minErrorName() {
    const std::string_view label = entryField(Control::MinErrorText).label;
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

int yAt(const QRect& plot, const AxisScale& axis, double value) {
    // A value outside the axis is drawn on the plot's edge instead of beyond it. Callers that must
    // hide such a value have to test it first, as minErrorShown() does.
    const double where = std::clamp(axis.fraction(value), 0.0, 1.0);
    // QRect's bottom() is its last row, top() + height() - 1, so fraction 0 lands on the bottom
    // row and fraction 1 on the top one. In a plot 101 rows high, 0.25 stands 25 rows above the
    // bottom.
    return plot.bottom() - static_cast<int>(std::lround(where * (plot.height() - 1)));
}

int xAt(const QRect& plot, const AxisScale& axis, double generation) {
    return plot.left() +
           static_cast<int>(std::lround(axis.fraction(generation) * (plot.width() - 1)));
}

}  // namespace

QColor curveColour(const QPalette& palette, Curve curve) {
    const QColor text = textColour(palette);
    if (curve != Curve::best) {
        return text;
    }
    const QColor base = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    // Step 0 tries the highlight unchanged, and each later step goes a tenth further towards the
    // text colour, up to 0.9 of the way. The first colour with enough contrast wins, which keeps
    // as much of the highlight as can be seen; if none has it, the text colour itself is used.
    for (int step = 0; step < kHighlightSteps; ++step) {
        const QColor colour = mixed(highlight, text, static_cast<double>(step) / kHighlightSteps);
        if (contrastRatio(colour, base) >= kVisibleContrast) {
            return colour;
        }
    }
    return text;
}

HistoryChart::HistoryChart(const RunHistory& history, char decimalSeparator, QWidget* parent)
    : QWidget(parent), history_(history), separator_(decimalSeparator) {
    // A static local's initialiser runs once, so the first chart installs the factory and later
    // ones do not add it again.
    [[maybe_unused]] static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleChart);
        return true;
    }();
    // Qt no longer clears the background before a paint, so paintEvent() has to fill the whole
    // dirty rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("chartHistory"));
    setAccessibleName(QStringLiteral("Best and mean fitness by generation"));
    // An empty history still gets two axes, because relayout() measures their labels and takes the
    // columns' span from the generation axis.
    generations_ = generationAxis(spanFor(0));
    fitness_ = fitnessAxis({});
    relayout();
}

void HistoryChart::follow() {
    // Nothing is gathered while the chart is hidden; showEvent() catches up with one rebuild,
    // however many generations have passed.
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    // The entries before taken_ count as already drawn, which holds only within one run. Another
    // run's number, or a history shorter than what was taken, makes the columns useless.
    if (stale_ || history_.runCount() != run_ || history_.size() < taken_) {
        rebuild();
        return;
    }
    const auto entries = history_.entries();
    // first starts past the last column and last before the first one, so the first entry added
    // sets both, and last stays negative when there was nothing new.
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
    // Set before relayout() can run below: if the plot's width changes there, the columns are
    // filled again from the first taken_ entries, which must include the ones just added.
    taken_ = entries.size();
    if (last < 0) {
        return;
    }
    // A new fitness axis moves every point and may change the labels' widths, so the whole chart
    // is laid out and painted again. With the same axis the older pixels stay right and the strip
    // is enough.
    if (AxisScale next = fitnessFor(columns_.range()); next != fitness_) {
        fitness_ = std::move(next);
        relayout();
        update();
        return;
    }
    update(stripOf(first, last));
}

void HistoryChart::rebuild() {
    const auto entries = history_.entries();
    run_ = history_.runCount();
    taken_ = entries.size();
    stale_ = false;
    // The axis is made for the last entry's generation, which serves for all of them as
    // generations rise along the history.
    generations_ = generationAxis(spanFor(entries.empty() ? 0 : entries.back().generation));
    // The columns first use the present plot's width, since the fitness axis needs their range
    // before the new layout can exist. If the new labels then change that width, relayout()
    // gathers the entries again.
    columns_.reset(layout_.plot.width(), static_cast<int>(generations_.high));
    columns_.addAll(entries);
    fitness_ = fitnessFor(columns_.range());
    relayout();
    update();
}

void HistoryChart::relayout() {
    layout_ = layoutFor(fitness_, generations_);
    const int width = std::max(layout_.plot.width(), 1);
    // Columns depend on the plot's width and the generation span alone, so a change of title,
    // height or colour keeps them unless it also alters the width.
    if (width != columns_.columns() || columns_.span() != static_cast<int>(generations_.high)) {
        columns_.reset(width, static_cast<int>(generations_.high));
        columns_.addAll(history_.entries().first(taken_));
    }
}

// The tighter direction decides, so the enlarged texts still fit: a window twice the usual width
// and 1.5 times the usual height gets 1.5. One smaller than usual keeps 1.0 and its texts do not
// shrink.
double HistoryChart::scaleFor(QSize size) {
    return std::max(1.0, std::min(size.width() / static_cast<double>(kUsualWidth),
                                  size.height() / static_cast<double>(kUsualHeight)));
}

HistoryChart::Layout HistoryChart::layoutFor(const AxisScale& fitness,
                                             const AxisScale& generations) const {
    Layout layout;
    layout.scale = scaleFor(size());
    const double scale = layout.scale;
    layout.font = font();
    // QFontInfo gives the size really in use, because a font set in points answers -1 for its own
    // pixelSize().
    layout.font.setPixelSize(scaled(QFontInfo(font()).pixelSize(), scale));
    layout.headingFont = layout.font;
    layout.headingFont.setPixelSize(scaled(layout.font.pixelSize(), kHeadingGrowth));
    layout.headingFont.setBold(true);
    layout.bestPen = scaled(kBestPenWidth, scale);
    layout.meanPen = scaled(kMeanPenWidth, scale);
    layout.gridPen = scaled(1.0, scale);
    layout.minErrorPen = scaled(kMinErrorPenWidth, scale);
    // How far drawing may reach sideways from its column: half the thickest pen, rounded up, and
    // two pixels to spare. With pens of 2 pixels this is (2 + 1) / 2 + 2 = 3. stripOf() and
    // paintEvent() both rely on it.
    layout.stripMargin = (std::max(layout.bestPen, layout.minErrorPen) + 1) / 2 + 2;
    const int pad = scaled(kPad, scale);
    const int gap = scaled(kGap, scale);

    const QFontMetrics metrics(layout.font);
    fitTitle(layout.headingFont, title_, std::max(width() - 2 * pad, 1));
    const QFontMetrics headingMetrics(layout.headingFont);
    const int line = metrics.height();
    const TickLabels fitnessLabels = tickLabels(fitness, separator_);
    const TickLabels generationLabels = tickLabels(generations, separator_);
    layout.fitnessTicks = qtTexts(fitnessLabels);
    layout.generationTicks = qtTexts(generationLabels);
    const auto widest = [&](const std::vector<QString>& texts) {
        int most = 0;
        for (const QString& text : texts) {
            most = std::max(most, metrics.horizontalAdvance(text));
        }
        return most;
    };
    const int fitnessWidth = widest(layout.fitnessTicks);
    const int generationWidth = widest(layout.generationTicks);

    int top = pad;
    if (!title_.isEmpty()) {
        // The heading has to be the first label pushed, since shownTitle() reads the front one.
        const QString title =
            headingMetrics.elidedText(title_, Qt::ElideRight, std::max(width() - 2 * pad, 1));
        const int titleWidth = headingMetrics.horizontalAdvance(title);
        layout.labels.push_back(
            {QRect((width() - titleWidth) / 2, top, titleWidth, headingMetrics.height()), title,
             Qt::AlignCenter, true});
        top += headingMetrics.height() + gap;
    }
    // Leaves room for half of a generation label centred on the plot's last column: in a width of
    // 400 with a pad of 8 and labels 40 wide, right is 400 - 1 - 8 - 20 = 371.
    const int right = width() - 1 - pad - generationWidth / 2;
    // The legend right-aligned on this row, the axis's name on its left
    // where it fits, else on a row of its own under it.
    const int legendLeft = layOutLegend(layout, metrics, top, right);
    const QString name =
        axisName(fitness.logarithmic ? QStringLiteral("Fitness (logarithmic scale)")
                                     : QStringLiteral("Fitness"),
                 fitnessLabels);
    const int nameWidth = metrics.horizontalAdvance(name);
    // Two pads must remain between the name and the legend: with a pad of 8 a name 60 wide shares
    // the row if the legend starts at 84 or further right.
    const int nameTop = pad + nameWidth + 2 * pad <= legendLeft ? top : top + line + gap;
    layout.labels.push_back(
        {QRect(pad, nameTop, nameWidth, line), name, Qt::AlignLeft | Qt::AlignVCenter});
    // Room under the plot for two rows, the generations' labels and the axis's name: a gap of 4, a
    // line of 16 and a pad of 8 make 48 pixels.
    const int bottom = gap + line + gap + line + pad;
    layout.plot = QRect(QPoint(pad + fitnessWidth + gap, nameTop + line + pad),
                        QPoint(right, height() - 1 - bottom));
    // A window too small for its texts would give an empty or negative rectangle. One column by
    // two rows is the least the plot keeps, so the columns and the scaling still have something to
    // work on.
    if (layout.plot.width() < 1 || layout.plot.height() < 2) {
        layout.plot.setSize(QSize(1, 2));
    }
    const QRect& plot = layout.plot;

    layOutTicks(layout, metrics, fitness, generations, fitnessWidth);
    const QString generationName = axisName(QStringLiteral("Generation"), generationLabels);
    const int generationNameWidth = metrics.horizontalAdvance(generationName);
    layout.labels.push_back({QRect(plot.center().x() - generationNameWidth / 2,
                                   plot.bottom() + 1 + gap + line + gap, generationNameWidth, line),
                             generationName, Qt::AlignCenter});
    return layout;
}

// The fitness ticks' labels right-aligned beside the plot, the
// generations' centred under it.
void HistoryChart::layOutTicks(Layout& layout, const QFontMetrics& metrics,
                               const AxisScale& fitness, const AxisScale& generations,
                               int fitnessWidth) {
    const QRect& plot = layout.plot;
    const int pad = scaled(kPad, layout.scale);
    const int line = metrics.height();
    // Texts are matched to ticks by index, so tickLabels() must give one text for each tick, in
    // the same order.
    for (std::size_t i = 0; i < fitness.ticks.size(); ++i) {
        const int y = yAt(plot, fitness, fitness.ticks[i]);
        layout.labels.push_back({QRect(pad, y - line / 2, fitnessWidth, line),
                                 layout.fitnessTicks[i], Qt::AlignRight | Qt::AlignVCenter});
    }
    const int labelTop = plot.bottom() + 1 + scaled(kGap, layout.scale);
    for (std::size_t i = 0; i < generations.ticks.size(); ++i) {
        const QString& text = layout.generationTicks[i];
        const int textWidth = metrics.horizontalAdvance(text);
        const int centre = xAt(plot, generations, generations.ticks[i]);
        layout.labels.push_back(
            {QRect(centre - textWidth / 2, labelTop, textWidth, line), text, Qt::AlignCenter});
    }
}

// Right-aligned to `right` above the plot: a line sample and a name a
// curve, and the Min Error's where its line is drawn. Returns where it
// starts.
int HistoryChart::layOutLegend(Layout& layout, const QFontMetrics& metrics, int top,
                               int right) const {
    const double scale = layout.scale;
    const int pad = scaled(kPad, scale);
    const int gap = scaled(kGap, scale);
    const int sampleWidth = scaled(kSampleWidth, scale);
    const int line = metrics.height();
    const QPalette& colours = palette();
    struct Entry {
        QString name;
        QColor colour;
        int pen;
        bool dashed;
    };
    std::vector<Entry> entries;
    entries.reserve(kCurves.size() + 1);
    for (const Curve curve : kCurves) {
        entries.push_back({curveName(curve), curveColour(colours, curve),
                           curve == Curve::best ? layout.bestPen : layout.meanPen, false});
    }
    // This tests against fitness_, not an axis passed in, so fitness_ must already be the axis
    // being laid out.
    if (minErrorShown()) {
        entries.push_back({minErrorName(), textColour(colours), layout.minErrorPen, true});
    }
    // The total width is taken off first to find the left end, then the entries are placed
    // rightwards. With right at 371, a pad of 8, a gap of 4, samples of 24 and two names of 70, x
    // is 372 - 16 - 2 * 98 = 160; the second entry starts at 274 and ends just before 372.
    int x = right + 1 - 2 * pad * static_cast<int>(entries.size() - 1);
    for (const Entry& entry : entries) {
        x -= sampleWidth + gap + metrics.horizontalAdvance(entry.name);
    }
    const int left = x;
    for (const Entry& entry : entries) {
        layout.samples.push_back({QRect(x, top + line / 2 - entry.pen / 2, sampleWidth, entry.pen),
                                  entry.colour, entry.dashed});
        x += sampleWidth + gap;
        const int nameWidth = metrics.horizontalAdvance(entry.name);
        layout.labels.push_back(
            {QRect(x, top, nameWidth, line), entry.name, Qt::AlignLeft | Qt::AlignVCenter});
        x += nameWidth + 2 * pad;
    }
    return left;
}

// The range comes by value, so widening it for the Min Error leaves the columns' own range alone.
// A Min Error of 0.001 under values from 0.02 to 5 stretches it down to 0.0005. Before the first
// value nothing is added.
AxisScale HistoryChart::fitnessFor(ValueRange shown) const {
    // Half of it too: a Min Error that is a power of ten, as most are,
    // would be the axis's end, its line hidden in the frame.
    if (shown.filled && minError_ && *minError_ > 0.0) {
        shown.include(*minError_);
        shown.include(*minError_ / 2.0);
    }
    return fitnessAxis(shown);
}

bool HistoryChart::minErrorShown() const {
    if (!minError_ || !std::isfinite(*minError_)) {
        return false;
    }
    const double value = *minError_;
    // Zero and negative values have no place on a logarithmic axis, and one outside the axis would
    // be clamped by yAt() onto the plot's edge, where it would look like a real reading.
    return (!fitness_.logarithmic || value > 0.0) && value >= fitness_.low &&
           value <= fitness_.high;
}

std::optional<int> HistoryChart::minErrorRow() const {
    if (!minErrorShown()) {
        return std::nullopt;
    }
    return yOf(*minError_);
}

void HistoryChart::setRun(const QString& title, std::optional<double> minError) {
    if (title == title_ && minError == minError_) {
        return;
    }
    title_ = title;
    minError_ = minError;
    // The Min Error can stretch the fitness axis and the title takes a row above the plot, so both
    // are worked out anew even though no generation was added.
    fitness_ = fitnessFor(columns_.range());
    relayout();
    update();
}

QString HistoryChart::shownTitle() const {
    return title_.isEmpty() || layout_.labels.empty() ? QString() : layout_.labels.front().text;
}

std::vector<QRect> HistoryChart::textBoxes() const {
    std::vector<QRect> boxes;
    for (const Label& label : layout_.labels) {
        boxes.push_back(label.box);
    }
    return boxes;
}

int HistoryChart::yOf(double value) const { return yAt(layout_.plot, fitness_, value); }

QRect HistoryChart::stripOf(int first, int last) const {
    // The join into the first new column starts at the last filled one before it, so the strip
    // must reach back there. With new entries from column 10 and columns 7 to 9 empty, it starts
    // at column 6, less the margin.
    int from = first - 1;
    while (from >= 0 && !columns_.filled(Curve::best, from) &&
           !columns_.filled(Curve::mean, from)) {
        --from;
    }
    const QRect& plot = layout_.plot;
    const int left = xOfColumn(std::max(from, 0)) - layout_.stripMargin;
    const int right = xOfColumn(last) + layout_.stripMargin;
    // Cut to the plot, so a strip never makes the texts around it repaint.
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
    // The texts are painted by now; from here the clip keeps thick pens and the joins to columns
    // outside the strip from touching pixels that are not being repainted.
    painter.setClipRect(inside);
    paintGrid(painter);
    paintMinError(painter);
    const int margin = layout_.stripMargin;
    // Column numbers are pixel offsets from the plot's left edge. With the plot at 60, a dirty
    // strip from 100 to 120 and a margin of 3, columns 37 to 63 are drawn, including neighbours
    // whose pens reach into the strip.
    const int firstColumn = std::max(inside.left() - plot.left() - margin, 0);
    const int lastColumn = std::min(inside.right() - plot.left() + margin, columns_.columns() - 1);
    // The best over the mean, where they meet.
    paintCurve(painter, Curve::mean, firstColumn, lastColumn);
    paintCurve(painter, Curve::best, firstColumn, lastColumn);
    // The frame inside the plot's edges, as thick as the grid.
    const QColor frame = textColour(colours);
    const int thick = std::min({layout_.gridPen, plot.width(), plot.height()});
    painter.fillRect(QRect(plot.left(), plot.top(), plot.width(), thick), frame);
    painter.fillRect(QRect(plot.left(), plot.bottom() + 1 - thick, plot.width(), thick), frame);
    painter.fillRect(QRect(plot.left(), plot.top(), thick, plot.height()), frame);
    painter.fillRect(QRect(plot.right() + 1 - thick, plot.top(), thick, plot.height()), frame);
}

void HistoryChart::paintText(QPainter& painter, const QRect& dirty) const {
    const QPalette& colours = palette();
    painter.setPen(textColour(colours));
    for (const Label& label : layout_.labels) {
        if (label.box.intersects(dirty)) {
            painter.setFont(label.heading ? layout_.headingFont : layout_.font);
            painter.drawText(label.box, label.flags, label.text);
        }
    }
    for (const Sample& sample : layout_.samples) {
        if (!sample.box.intersects(dirty)) {
            continue;
        }
        if (sample.dashed) {
            // The sample's box is as high as its pen, so a line through its middle with that width
            // fills the box as the solid samples do.
            const int y = sample.box.top() + sample.box.height() / 2;
            painter.setPen(QPen(sample.colour, sample.box.height(), Qt::DashLine, Qt::FlatCap));
            painter.drawLine(sample.box.left(), y, sample.box.right() + 1, y);
        } else {
            painter.fillRect(sample.box, sample.colour);
        }
    }
}

void HistoryChart::paintGrid(QPainter& painter) const {
    const QRect& plot = layout_.plot;
    painter.setPen(QPen(gridColour(palette()), layout_.gridPen));
    for (const double tick : fitness_.ticks) {
        const int y = yOf(tick);
        painter.drawLine(plot.left(), y, plot.right(), y);
    }
    for (const double tick : generations_.ticks) {
        const int x = xAt(plot, generations_, tick);
        painter.drawLine(x, plot.top(), x, plot.bottom());
    }
}

// Across the whole plot whatever the clip, so a strip repainted alone
// shows its dashes where a whole repaint puts them.
void HistoryChart::paintMinError(QPainter& painter) const {
    const std::optional<int> row = minErrorRow();
    if (!row) {
        return;
    }
    const QRect& plot = layout_.plot;
    painter.setPen(QPen(textColour(palette()), layout_.minErrorPen, Qt::DashLine, Qt::FlatCap));
    painter.drawLine(plot.left(), *row, plot.right() + 1, *row);
}

void HistoryChart::paintCurve(QPainter& painter, Curve curve, int firstColumn,
                              int lastColumn) const {
    // From the filled column before the range to the one after it, so the
    // joins into the range are drawn too.
    int from = firstColumn - 1;
    // Stops at column 0 even if that is empty; the loop below skips empty columns, so a curve with
    // nothing further back simply gets no join.
    while (from > 0 && !columns_.filled(curve, from)) {
        --from;
    }
    int to = lastColumn + 1;
    while (to < columns_.columns() - 1 && !columns_.filled(curve, to)) {
        ++to;
    }
    from = std::max(from, 0);
    to = std::min(to, columns_.columns() - 1);

    std::vector<QLine> lines;
    int previous = -1;
    for (int column = from; column <= to; ++column) {
        if (!columns_.filled(curve, column)) {
            continue;
        }
        const ColumnSpread& spread = columns_.spread(curve, column);
        const int x = xOfColumn(column);
        if (previous >= 0) {
            // The join leaves from the previous column's last value and arrives at this one's
            // first, following the order of the generations. If a column holds 9, 4 and 6, its
            // upright line spans 9 to 4, the join into it ends at 9 and the next one starts at 6.
            lines.emplace_back(xOfColumn(previous), yOf(columns_.spread(curve, previous).last), x,
                               yOf(spread.first));
        }
        lines.emplace_back(x, yOf(spread.range.high), x, yOf(spread.range.low));
        previous = column;
    }
    const int width = curve == Curve::best ? layout_.bestPen : layout_.meanPen;
    // The square cap makes a column with a single value visible: its upright line has no length,
    // and a flat cap would draw nothing.
    painter.setPen(QPen(curveColour(palette(), curve), width, Qt::SolidLine, Qt::SquareCap));
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

void HistoryChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void HistoryChart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The base class has handled the event and the widget now counts as visible, so follow() works
    // in strips again after this rebuild.
    if (stale_) {
        rebuild();
    }
}

void HistoryChart::changeEvent(QEvent* event) {
    // The legend's samples hold the curves' colours.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        // A new font changes the texts' widths as well, and with them the plot's rectangle, so
        // repainting alone would not do.
        relayout();
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace corvane
