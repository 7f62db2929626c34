#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "control/control_panel.h"

class QKeyEvent;
class QLineEdit;

namespace corvane {

class DisplayLabel;
struct BenchmarkFunction;
struct SwarmParams;

enum class KeyFilter { digits, decimal, none };

struct FieldRule {
    Control field;
    KeyFilter filter;
    bool arrowKeys;  // Up sets "1", Down sets "0"
    std::string_view emptyMessage;
};

// The messages are worded per field as users know them, even where
// "number" and "integer" do not match the field's type.
inline constexpr std::array<FieldRule, 9> kFieldRules{{
    {Control::PopSizeText, KeyFilter::digits, false, "Please enter a positive integer here"},
    {Control::DimensionText, KeyFilter::digits, false, "Please enter positive number here"},
    {Control::GloLocText, KeyFilter::digits, true,
     "Please enter either 0(global) or 1(local) here"},
    {Control::MinErrorText, KeyFilter::decimal, false, "Please enter a numeric value here"},
    {Control::MaxVText, KeyFilter::decimal, false, "Please enter positive integer here"},
    {Control::MaxPText, KeyFilter::decimal, false, "Please enter positive number here"},
    {Control::MaxIterText, KeyFilter::digits, false, "Please enter positive integer here"},
    {Control::InertiaWText, KeyFilter::decimal, false, "Please enter a numeric value here"},
    {Control::OutFileText, KeyFilter::none, false, "Please enter a result file name here"},
}};

// Whether a typed character passes; the code is taken as a signed 16-bit
// value, so control characters and the upper half of the 16-bit range pass.
bool passes(KeyFilter filter, std::int16_t code);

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

    void attach(QLineEdit& field, const FieldRule& rule);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Attached {
        QLineEdit* field;
        const FieldRule* rule;
    };
    std::vector<Attached> fields_;
};

}  // namespace corvane
