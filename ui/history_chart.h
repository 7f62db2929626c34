#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "output/chart_axis.h"
#include "output/history_columns.h"
#include "output/run_history.h"

namespace corvane {

// A curve's colour: the mean in the text colour, the best in the highlight,
// moved towards the text colour as far as it takes to stand out from the
// ground (a dark scheme's highlight is often a deep blue hardly apart from
// its base).
QColor curveColour(const QPalette& palette, Curve curve);

// The run's best and mean fitness against the generation, painted with
// QPainter from the history thinned to the plot's pixel columns, under a
// title naming the run and with its Min Error as a dashed line. A new
// generation changes one column of the thinned history and repaints the
// strip around it; the whole chart is painted again only when an axis
// changes (its ends are rounded, so that happens a few times a run), the
// history is cleared or the chart is resized. Text, pens and margins grow
// with the chart beyond its usual size, so a projected chart reads from
// the back of the room. While hidden it does nothing and catches up when
// shown.
class HistoryChart final : public QWidget {
public:
    HistoryChart(const RunHistory& history, char decimalSeparator, QWidget* parent = nullptr);

    // Takes in what the history has gained since the last call, or all of
    // it after a clear.
    void follow();
    // The run shown: its title, and the Min Error its line marks (none
    // without one). The fitness axis reaches past a Min Error above 0, so
    // its line stands clear of the plot's frame.
    void setRun(const QString& title, std::optional<double> minError);

    // Where the curves are drawn, and where text is: for checks of the
    // picture.
    QRect plotArea() const { return layout_.plot; }
    std::vector<QRect> textBoxes() const;
    const AxisScale& fitnessScale() const { return fitness_; }
    const QString& title() const { return title_; }
    // The title as laid out: cut short only where even its smallest size
    // does not fit.
    QString shownTitle() const;
    const std::vector<QString>& fitnessTickTexts() const { return layout_.fitnessTicks; }
    const std::vector<QString>& generationTickTexts() const { return layout_.generationTicks; }
    // The row of the Min Error line; none while it is not drawn.
    std::optional<int> minErrorRow() const;
    // The font the chart's text is drawn in, grown with its size.
    const QFont& chartFont() const { return layout_.font; }
    // How much the chart has grown beyond its usual size: 1 up to it.
    static double scaleFor(QSize size);

    QSize sizeHint() const override { return {kUsualWidth, kUsualHeight}; }
    QSize minimumSizeHint() const override { return {360, 240}; }

    static constexpr int kUsualWidth = 640;
    static constexpr int kUsualHeight = 400;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Label {
        QRect box;
        QString text;
        int flags;
        bool heading = false;
    };
    // A legend's line sample: a solid bar, or the dashed Min Error line.
    struct Sample {
        QRect box;
        QColor colour;
        bool dashed = false;
    };
    struct Layout {
        QRect plot;
        QFont font;
        QFont headingFont;
        double scale = 1.0;
        int bestPen = 2;
        int meanPen = 1;
        int gridPen = 1;
        int minErrorPen = 2;
        // Wide enough for what the thickest pen and its square caps reach.
        int stripMargin = 3;
        std::vector<Label> labels;
        std::vector<Sample> samples;
        std::vector<QString> fitnessTicks;
        std::vector<QString> generationTicks;
    };

    // Thins the whole history again over a fitting span, and repaints all.
    void rebuild();
    // Axis ends, margins and labels; thins again when the plot's width
    // changed.
    void relayout();
    Layout layoutFor(const AxisScale& fitness, const AxisScale& generations) const;
    int layOutLegend(Layout& layout, const QFontMetrics& metrics, int top, int right) const;
    static void layOutTicks(Layout& layout, const QFontMetrics& metrics, const AxisScale& fitness,
                            const AxisScale& generations, int fitnessWidth);
    // The fitness axis for the values shown, and the Min Error above 0.
    AxisScale fitnessFor(ValueRange shown) const;
    bool minErrorShown() const;
    int yOf(double value) const;
    int xOfColumn(int column) const { return layout_.plot.left() + column; }
    void paintText(QPainter& painter, const QRect& dirty) const;
    void paintGrid(QPainter& painter) const;
    void paintMinError(QPainter& painter) const;
    void paintCurve(QPainter& painter, Curve curve, int firstColumn, int lastColumn) const;
    // The strip from the filled column before `first` to `last`.
    QRect stripOf(int first, int last) const;

    const RunHistory& history_;
    char separator_;
    HistoryColumns columns_;
    AxisScale fitness_;
    AxisScale generations_;
    Layout layout_;
    QString title_;
    std::optional<double> minError_;
    std::size_t taken_ = 0;
    std::uint64_t run_ = std::numeric_limits<std::uint64_t>::max();
    bool stale_ = true;
};

}  // namespace corvane
