/*
 * Shows a run's history in a window of its own, a chart above two save buttons. follow() updates
 * the chart first and then the accessible description, which a clock and a single-shot timer hold
 * to one change per interval. Both save buttons work alike: saveAsked gets the dialog's wording, a
 * proposed path and a function that writes the file. The window keeps only a reference to the
 * history, so the history must outlive it.
 */
#include "ui/history_window.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "engine/benchmarks.h"
#include "output/number_format.h"
#include "ui/palette_colours.h"
#include "ui/program_identity.h"

namespace corvane {

std::optional<QString> saveHistoryCsv(const RunHistory& history, const QString& fileName) {
    const std::string text = historyCsv(history);
    return saveWholeFile(fileName, QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                         QStringLiteral("the history"));
}

// grab() has the widget paint itself into a pixmap, so windows lying over it do not show in the
// picture.
std::optional<QString> saveWidgetPicture(QWidget& widget, const QString& fileName) {
    return savePngFile(widget.grab().toImage(), fileName);
}

HistoryWindow::HistoryWindow(const RunHistory& history, char decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window),
      history_(history),
      separator_(decimalSeparator),
      chart_(new HistoryChart(history, decimalSeparator, this)),
      saveCsv_(new QPushButton(QStringLiteral("Save as &CSV..."), this)),
      savePicture_(new QPushButton(QStringLiteral("Save &Picture..."), this)) {
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("%1 History").arg(programName()));
    saveCsv_->setObjectName(QStringLiteral("cmdSaveCsv"));
    savePicture_->setObjectName(QStringLiteral("cmdSavePicture"));
    saveCsv_->setAutoDefault(false);
    savePicture_->setAutoDefault(false);
    saveCsv_->setToolTip(
        QStringLiteral("Write every generation's best and mean fitness to a CSV file"));
    savePicture_->setToolTip(QStringLiteral("Write the chart as a PNG picture"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveCsv_);
    buttons->addWidget(savePicture_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chart_, 1);
    layout->addLayout(buttons);
    paintFromPalette(*this, QPalette::Window);

    connect(saveCsv_, &QPushButton::clicked, this, [this] { saveCsv(); });
    connect(savePicture_, &QPushButton::clicked, this, [this] { savePicture(); });
    pending_.setSingleShot(true);
    // The text is built when the timer fires, so generations that arrived during the wait are
    // covered by the latest one. Restarting the clock here makes the next interval count from this
    // update.
    connect(&pending_, &QTimer::timeout, this, [this] {
        sinceDescribed_.start();
        setAccessibleDescription(description());
    });
    // Set without starting the clock, so the first describe() finds it invalid and updates at
    // once.
    setAccessibleDescription(description());
}

void HistoryWindow::follow() {
    chart_->follow();
    describe();
}

QString runTitle(const RunRecipe& run) {
    // A function type that is not found gives a null pointer, and the title then says so instead
    // of naming a function.
    const BenchmarkFunction* function = findFunction(run.params.funType);
    const QString name = function != nullptr
                             ? QString::fromUtf8(function->listEntry.data(),
                                                 static_cast<qsizetype>(function->listEntry.size()))
                             : QStringLiteral("No function");
    return QStringLiteral("%1: %2 particles × %3 dimensions, seed %4")
        .arg(name)
        .arg(run.params.popSize)
        .arg(runDimension(run.params))
        .arg(run.seed);
}

void HistoryWindow::showRun(const RunRecipe& run) {
    chart_->setRun(runTitle(run), run.params.minError);
}

void HistoryWindow::describe() {
    // The waiting timer will read the newest entry anyway; starting it again on each generation
    // would put the update off for as long as a fast run lasts.
    if (pending_.isActive()) {
        return;
    }
    const qint64 since =
        sinceDescribed_.isValid() ? sinceDescribed_.elapsed() : kAnnounceIntervalMs;
    if (since >= kAnnounceIntervalMs) {
        sinceDescribed_.start();
        setAccessibleDescription(description());
    } else {
        // Waits out the rest of the interval: 300 ms after the last update the timer gets 700 ms.
        // This branch has less than the full interval behind it, so the wait is above 0.
        pending_.start(static_cast<int>(kAnnounceIntervalMs - since));
    }
}

QString HistoryWindow::description() const {
    // back() on an empty history would be undefined.
    if (history_.empty()) {
        return QStringLiteral("No generation yet.");
    }
    const HistoryEntry& latest = history_.entries().back();
    return QStringLiteral("Generation %1: best fitness %2, mean fitness %3.")
        .arg(QString::number(latest.generation),
             QString::fromStdString(formatGeneral(latest.bestValue, separator_)),
             QString::fromStdString(formatGeneral(latest.meanFitness, separator_)));
}

QString HistoryWindow::proposed(const QString& extension) const {
    // The working directory is read at each save, so a change of directory or stem shows in the
    // next proposal.
    return QDir::current().filePath(stem_ + extension);
}

void HistoryWindow::saveCsv() {
    saveAsked(*this,
              {QStringLiteral("Save History as CSV"), proposed(QStringLiteral(".csv")),
               QStringLiteral("CSV files (*.csv);;All files (*)")},
              ask_, [this](const QString& fileName) { return saveHistoryCsv(history_, fileName); });
}

void HistoryWindow::savePicture() {
    saveAsked(*this,
              {QStringLiteral("Save History Picture"), proposed(QStringLiteral(".png")),
               QStringLiteral("PNG pictures (*.png);;All files (*)")},
              ask_,
              [this](const QString& fileName) { return saveWidgetPicture(*chart_, fileName); });
}

void HistoryWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        paintFromPalette(*this, QPalette::Window);
    }
    QWidget::changeEvent(event);
}

}  // namespace corvane
