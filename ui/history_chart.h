#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "output/chart_axis.h"
#include "output/history_columns.h"
#include "output/run_history.h"

namespace corvane {

// The run's best and mean fitness against the generation, painted with
// QPainter from the history thinned to the plot's pixel columns. A new
// generation changes one column of the thinned history and repaints the
// strip around it; the whole chart is painted again only when an axis
// changes (its ends are rounded, so that happens a few times a run), the
// history is cleared or the chart is resized. While hidden it does nothing
// and catches up when shown.
class HistoryChart final : public QWidget {
public:
    HistoryChart(const RunHistory& history, char decimalSeparator, QWidget* parent = nullptr);

    // Takes in what the history has gained since the last call, or all of
    // it after a clear.
    void follow();

    // Where the curves are drawn, and where text is: for checks of the
    // picture.
    QRect plotArea() const { return layout_.plot; }
    std::vector<QRect> textBoxes() const;
    const AxisScale& fitnessScale() const { return fitness_; }

    QSize sizeHint() const override { return {640, 400}; }
    QSize minimumSizeHint() const override { return {360, 240}; }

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
    };
    struct Layout {
        QRect plot;
        std::vector<Label> labels;
        // The legend's line samples, one a curve.
        std::vector<QRect> samples;
    };

    // Thins the whole history again over a fitting span, and repaints all.
    void rebuild();
    // Axis ends, margins and labels; thins again when the plot's width
    // changed.
    void relayout();
    Layout layoutFor(const AxisScale& fitness, const AxisScale& generations) const;
    int yOf(double value) const;
    int xOfColumn(int column) const { return layout_.plot.left() + column; }
    void paintText(QPainter& painter, const QRect& dirty) const;
    void paintGrid(QPainter& painter) const;
    void paintCurve(QPainter& painter, Curve curve, int firstColumn, int lastColumn) const;
    // The strip from the filled column before `first` to `last`.
    QRect stripOf(int first, int last) const;

    const RunHistory& history_;
    char separator_;
    HistoryColumns columns_;
    AxisScale fitness_;
    AxisScale generations_;
    Layout layout_;
    std::size_t taken_ = 0;
    std::uint64_t run_ = std::numeric_limits<std::uint64_t>::max();
    bool stale_ = true;
};

}  // namespace corvane
