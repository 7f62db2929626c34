#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

#include "control/entry_fields.h"

class QKeyEvent;
class QLineEdit;

namespace corvane {

class DisplayLabel;
struct BenchmarkFunction;
struct SwarmParams;

// Whether a key press reaches the field. Only typed characters are judged:
// keys without text, control characters and shortcut chords pass.
bool admitsKey(KeyFilter filter, const QKeyEvent& event);

// The text an arrow key puts into GloLocText, whatever the modifiers.
std::optional<QString> arrowText(int key);

// The benchmark at a position of the function list, or nullptr off its end.
const BenchmarkFunction* functionAtPosition(int position);

// The list's choice: the function code into params and the caption into
// the display label, both by position.
void chooseFunction(int position, SwarmParams& params, DisplayLabel& display);

// Filters the keys of the entry fields it is attached to.
class ParameterEntry final : public QObject {
public:
    explicit ParameterEntry(QObject* parent = nullptr) : QObject(parent) {}

    void attach(QLineEdit& edit, const EntryField& field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Attached {
        QLineEdit* edit;
        const EntryField* field;
    };
    std::vector<Attached> fields_;
};

}  // namespace corvane
