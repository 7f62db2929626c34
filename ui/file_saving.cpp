/*
 * Asks for a file name, writes the file and reports a failure to the user. The writers return no
 * value on success and a finished sentence on failure, which saveAsked shows as a warning. The
 * question and the writing are passed in as functions, so saveAsked works for any kind of file.
 */
#include "ui/file_saving.h"

#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include "ui/window_panel.h"

namespace corvane {

namespace {

QString failure(const QString& what, const QString& fileName, const QString& reason) {
    // The description is capitalised to open the sentence: "the picture" becomes "The picture
    // could not be written to ...".
    return QStringLiteral("%1 could not be written to \"%2\": %3.")
        .arg(what.left(1).toUpper() + what.mid(1), fileName, reason);
}

}  // namespace

std::optional<QString> saveWholeFile(const QString& fileName, const QByteArray& bytes,
                                     const QString& what) {
    QSaveFile file(fileName);
    // A folder that takes no new file (a device's) may still hold a file
    // that can be written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        return failure(what, fileName, file.errorString());
    }
    // A short write skips commit(), without which QSaveFile does not replace the existing file.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return failure(what, fileName, file.errorString());
    }
    return std::nullopt;
}

std::optional<QString> savePngFile(const QImage& image, const QString& fileName) {
    // The picture is encoded in memory first, so an encoding error leaves the target file
    // untouched.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        return failure(QStringLiteral("the picture"), fileName, writer.errorString());
    }
    return saveWholeFile(fileName, png, QStringLiteral("the picture"));
}

QString askWithFileDialog(QWidget& parent, const QString& caption, const QString& proposed,
                          const QString& filter) {
    return QFileDialog::getSaveFileName(&parent, caption, proposed, filter);
}

bool saveAsked(QWidget& parent, const SaveRequest& request, const AskSaveName& ask,
               const std::function<std::optional<QString>(const QString&)>& write) {
    const QString fileName = ask(parent, request.caption, request.proposed, request.filter);
    // An empty name means the user cancelled: false, but no warning.
    if (fileName.isEmpty()) {
        return false;
    }
    if (const std::optional<QString> message = write(fileName)) {
        showWarning(parent, *message);
        return false;
    }
    return true;
}

}  // namespace corvane
