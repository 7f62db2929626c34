#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

#include "control/entry_fields.h"
#include "output/system_formats.h"

class QKeyEvent;
class QLineEdit;

namespace corvane {

class DisplayLabel;
struct BenchmarkFunction;

// Whether a key press reaches the field. Only typed characters are judged:
// keys without text, control characters and shortcut chords pass.
bool admitsKey(KeyFilter filter, const QKeyEvent& event);

// The text an arrow key puts into GloLocText, whatever the modifiers.
std::optional<QString> arrowText(int key);

// The list's choice shown: its caption in the display label.
void showFunction(const BenchmarkFunction& function, DisplayLabel& display);

// Filters the keys of the entry fields it is attached to. In a decimal
// field the system's decimal separator, where it is not '.', types '.', the
// point Set Para. reads: what the user means is what is stored.
class ParameterEntry final : public QObject {
public:
    explicit ParameterEntry(const SystemFormats& formats, QObject* parent = nullptr)
        : QObject(parent), formats_(formats) {}

    void attach(QLineEdit& edit, const EntryField& field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Attached {
        QLineEdit* edit;
        const EntryField* field;
    };
    // Whether the key typed the system's decimal separator, not '.'.
    bool typesForeignSeparator(const QKeyEvent& key) const;

    const SystemFormats& formats_;
    std::vector<Attached> fields_;
};

}  // namespace corvane
