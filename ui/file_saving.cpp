/*
 * Asks for a file name, turns the content into bytes and writes them out, handing failure back as
 * an optional message, so an empty optional means success. saveAsked runs the name prompt and then
 * the caller's writer; savePngFile encodes in memory and passes the bytes to saveWholeFile.
 */
#include "ui/file_saving.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageWriter>

#include <string>
#include <string_view>

#include "output/whole_file.h"
#include "output/write_failure.h"
#include "ui/window_panel.h"

namespace corvane {

namespace {

QString failure(const QString& what, const QString& fileName, const QString& reason) {
    return QString::fromStdString(
        writeFailure(what.toStdString(), fileName.toStdString(), reason.toStdString()));
}

}  // namespace

std::optional<QString> saveWholeFile(const QString& fileName, const QByteArray& bytes,
                                     const QString& what) {
    // The file system's encoding need not be UTF-8, so the write gets these bytes while the
    // message keeps the QString.
    const QByteArray name = QFile::encodeName(fileName);
    // Both sizes are passed explicitly because PNG data contains zero bytes, which would end a C
    // string early.
    if (const std::optional<std::string> reason = writeWholeFile(
            std::string(name.constData(), static_cast<std::size_t>(name.size())),
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        return failure(what, fileName, QString::fromLocal8Bit(*reason));
    }
    return std::nullopt;
}

std::optional<QString> savePngFile(const QImage& image, const QString& fileName) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Encoding into memory first means a picture that cannot be encoded fails here, before the
    // file is touched.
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
    // Cancelling is no failure: nothing is written and no warning appears, though the caller gets
    // false as well.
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
