/*
 * Renders the plot's inner area afresh for each request and hands the image to the clipboard or to
 * a PNG file, both through plotPicture().
 */
#include "ui/plot_pictures.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

#include "ui/file_saving.h"
#include "ui/plot_widget.h"

namespace corvane {

QImage plotPicture(PlotWidget& plot) { return plot.grab(plot.contentsRect()).toImage(); }

void copyPlotPicture(PlotWidget& plot) {
    QGuiApplication::clipboard()->setImage(plotPicture(plot));
}

std::optional<QString> savePlotPicture(PlotWidget& plot, const QString& fileName) {
    return savePngFile(plotPicture(plot), fileName);
}

QString defaultPictureName(std::string_view function, int generation) {
    // The function sphere at generation 12 gives corvane-sphere-generation-12.png, as an absolute
    // path.
    return QDir::current().filePath(
        QStringLiteral("corvane-%1-generation-%2.png")
            .arg(QString::fromUtf8(function.data(), static_cast<qsizetype>(function.size())))
            .arg(generation));
}

}  // namespace corvane
