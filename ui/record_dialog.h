#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace corvane {

// What Record Animation... asks for: the file (its suffix chooses the kind)
// and the plot's scale, or the landscape's size.
struct RecordChoice {
    QString fileName;
    int scale = 1;
    QSize size;  // the landscape's, in pixels
};

// What the asking window offers: a file name, and for the landscape the
// window's size, proposed first.
struct RecordOffer {
    QString proposed;
    bool landscape = false;
    QSize windowSize;
};

// Asks for a recording; nothing when cancelled or for a size that is no
// WxH. A dialog in the program, a script in tests.
using AskRecording =
    std::function<std::optional<RecordChoice>(QWidget& parent, const RecordOffer& offer)>;
std::optional<RecordChoice> askWithRecordDialog(QWidget& parent, const RecordOffer& offer);

// "1280x720" (or with ×, or spaces) as a size of at least one pixel a side.
std::optional<QSize> typedSize(const QString& text);

}  // namespace corvane
