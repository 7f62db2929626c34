#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace corvane {

// What Record Animation... asks for: the file (its suffix chooses the kind)
// and the plot's scale.
struct RecordChoice {
    QString fileName;
    int scale = 1;
};

// Asks for a recording, proposing a file name; nothing when cancelled. A
// dialog in the program, a script in tests.
using AskRecording =
    std::function<std::optional<RecordChoice>(QWidget& parent, const QString& proposed)>;
std::optional<RecordChoice> askWithRecordDialog(QWidget& parent, const QString& proposed);

}  // namespace corvane
