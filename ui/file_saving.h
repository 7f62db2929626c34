#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QImage;
class QWidget;

namespace corvane {

// Writes bytes as the whole of a file, as writeWholeFile does: never in the
// place of, nor into, something that is no regular file. Returns a message
// for the user naming the file and the reason when it fails; `what` is what
// was to be written ("the history").
std::optional<QString> saveWholeFile(const QString& fileName, const QByteArray& bytes,
                                     const QString& what);

// Writes the image as a PNG file, whole, in its own pixels.
std::optional<QString> savePngFile(const QImage& image, const QString& fileName);

// Asks the user for a file to save to, proposing one; an empty name when
// the user cancels. QFileDialog's in the program, a script in tests.
using AskSaveName = std::function<QString(QWidget& parent, const QString& caption,
                                          const QString& proposed, const QString& filter)>;
QString askWithFileDialog(QWidget& parent, const QString& caption, const QString& proposed,
                          const QString& filter);

struct SaveRequest {
    QString caption;
    QString proposed;
    QString filter;
};

// Asks for a name, writes through `write`, and shows its message in a
// warning box when it fails. False when cancelled or failed.
bool saveAsked(QWidget& parent, const SaveRequest& request, const AskSaveName& ask,
               const std::function<std::optional<QString>(const QString&)>& write);

}  // namespace corvane
