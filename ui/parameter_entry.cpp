/*
 * Decides which key presses reach the attached line edits. Each edit is paired with its field
 * description in fields_, and eventFilter sees its events first: returning true swallows a key,
 * false lets it through. A key press meets the arrow text, then the separator replacement, then
 * admitsKey; the first two write to the edit directly.
 */
#include "ui/parameter_entry.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

#include "engine/benchmarks.h"
#include "ui/display_label.h"

namespace corvane {

namespace {

constexpr std::int16_t kDelete = 127;  // the Delete key reports it as its text on X11

// A chord with Ctrl (Cmd on macOS) is a shortcut such as paste, even where
// the platform reports the letter as its text. Ctrl with Alt is AltGr on
// Windows, which types characters.
bool isShortcut(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    return mods.testAnyFlags(Qt::ControlModifier | Qt::MetaModifier) &&
           !mods.testFlag(Qt::AltModifier);
}

}  // namespace

bool admitsKey(KeyFilter filter, const QKeyEvent& event) {
    if (isShortcut(event)) {
        return true;
    }
    // One refused character holds back the whole text; an empty text passes, since all_of is true
    // on nothing.
    return std::ranges::all_of(event.text(), [filter](QChar unit) {
        // Units from 0x8000 up turn negative: 0xFF11 becomes -239.
        const auto code = static_cast<std::int16_t>(unit.unicode());
        return code == kDelete || passes(filter, code);
    });
}

std::optional<QString> arrowText(int key) {
    if (key == Qt::Key_Up) {
        return QStringLiteral("1");
    }
    if (key == Qt::Key_Down) {
        return QStringLiteral("0");
    }
    return std::nullopt;
}

void showFunction(const BenchmarkFunction& function, DisplayLabel& display) {
    display.showValue(QString::fromUtf8(function.caption.data(),
                                        static_cast<qsizetype>(function.caption.size())));
}

void ParameterEntry::attach(QLineEdit& edit, const EntryField& field) {
    // Only addresses are kept, so the field must stay in place while the edit still gets keys.
    fields_.push_back({&edit, &field});
    edit.installEventFilter(this);
}

bool ParameterEntry::typesForeignSeparator(const QKeyEvent& key) const {
    const char separator = formats_.decimalSeparator();
    return separator != '.' && !isShortcut(key) && key.text() == QLatin1Char(separator);
}

bool ParameterEntry::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    for (const Attached& attached : fields_) {
        if (attached.edit != watched) {
            continue;
        }
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (attached.field->arrowKeys) {
            if (const auto text = arrowText(key.key())) {
                // Replaces the whole content; the key itself still goes on to the checks below.
                attached.edit->setText(*text);
            }
        }
        // Has to come before admitsKey: with ',' as the separator, a typed ',' inserts '.' at the
        // cursor, and returning true keeps the ',' itself out.
        if (attached.field->filter == KeyFilter::decimal && typesForeignSeparator(key)) {
            attached.edit->insert(QStringLiteral("."));
            return true;
        }
        return !admitsKey(attached.field->filter, key);
    }
    return false;
}

}  // namespace corvane
