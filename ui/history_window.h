#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "control/run_recipe.h"
#include "output/run_history.h"
#include "ui/file_saving.h"
#include "ui/history_chart.h"

class QPushButton;

namespace corvane {

// Writes the history's CSV whole; the message for the user when it cannot.
std::optional<QString> saveHistoryCsv(const RunHistory& history, const QString& fileName);
// Writes a PNG of the widget as it is now, at the screen's pixel density.
std::optional<QString> saveWidgetPicture(QWidget& widget, const QString& fileName);
// "Generalized Rastrigrin: 40 particles × 10 dimensions, seed 18".
QString runTitle(const RunRecipe& run);

// "Corvane History", the second window: the run's history as a chart, and
// buttons that save it as CSV and as a picture. It shows the history it is
// given and follows it when told; its accessible description gives the
// latest generation with its best and mean fitness, at most once a second.
class HistoryWindow final : public QWidget {
public:
    static constexpr int kAnnounceIntervalMs = 1000;

    HistoryWindow(const RunHistory& history, char decimalSeparator, QWidget* parent = nullptr);

    // Brings the chart and the description up to the history: after every
    // generation and every Run. Costs next to nothing while hidden.
    void follow();
    // The run the history is of: the chart's title gives its function,
    // swarm size × dimension and seed, its Min Error a dashed line.
    void showRun(const RunRecipe& run);

    // What the save buttons propose, before .csv or .png; a name in the
    // working directory.
    void setFileStem(const QString& stem) { stem_ = stem; }
    // How the save buttons ask for a file name; a file dialog unless set.
    void setAskSaveName(AskSaveName ask) { ask_ = std::move(ask); }

    HistoryChart& chart() { return *chart_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void saveCsv();
    void savePicture();
    QString proposed(const QString& extension) const;
    // The description now, or when a second since the last one is up.
    void describe();
    QString description() const;

    const RunHistory& history_;
    char separator_;
    HistoryChart* chart_;
    QPushButton* saveCsv_;
    QPushButton* savePicture_;
    QString stem_ = QStringLiteral("corvane-history");
    AskSaveName ask_ = askWithFileDialog;
    QElapsedTimer sinceDescribed_;
    QTimer pending_;
};

}  // namespace corvane
