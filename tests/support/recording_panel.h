/*
 * Stands in for the window behind ControlPanel, so that a test can drive a controller without a
 * GUI and then read back what it did. Each override stores the latest state in a public member,
 * and most also append a line of text to one shared event list, which keeps the order across
 * different kinds of call. Field texts flow the other way: a test writes them into the map and
 * fieldText() hands them to the caller. Nothing here starts a timer, opens a box or ends the
 * process.
 */
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/control_panel.h"
#include "control/entry_fields.h"

namespace corvane::fakes {

// The constructor enables exactly these, so a control left out has no entry in the enabled map
// until setEnabled() names it.
inline constexpr Control kAllControls[]{
    Control::cmdStart,    Control::cmdSwarm,     Control::cmdPause,    Control::cmdStop,
    Control::cmdExit,     Control::cmdHelp,      Control::PopSizeText, Control::DimensionText,
    Control::GloLocText,  Control::MinErrorText, Control::MaxVText,    Control::MaxPText,
    Control::MaxIterText, Control::InertiaWText, Control::OutFileText, Control::List_fun,
};

// Builds the table once, on the first call. A control missing from it makes at() throw
// std::out_of_range, so a new control needs a row here before it can be logged.
inline std::string_view controlName(Control control) {
    static const std::map<Control, std::string_view> names{
        {Control::cmdStart, "cmdStart"},       {Control::cmdSwarm, "cmdSwarm"},
        {Control::cmdPause, "cmdPause"},       {Control::cmdStop, "cmdStop"},
        {Control::cmdExit, "cmdExit"},         {Control::cmdHelp, "cmdHelp"},
        {Control::PopSizeText, "PopSizeText"}, {Control::DimensionText, "DimensionText"},
        {Control::GloLocText, "GloLocText"},   {Control::MinErrorText, "MinErrorText"},
        {Control::MaxVText, "MaxVText"},       {Control::MaxPText, "MaxPText"},
        {Control::MaxIterText, "MaxIterText"}, {Control::InertiaWText, "InertiaWText"},
        {Control::OutFileText, "OutFileText"}, {Control::List_fun, "List_fun"},
    };
    return names.at(control);
}

inline std::string_view displayName(Display label) {
    switch (label) {
        case Display::Label_gen:
            return "Label_gen";
        case Display::Label_binx:
            return "Label_binx";
        case Display::Label_bfit:
            return "Label_bfit";
    }
    return "?";
}

// Records everything the controller does to the window. It opens in the
// window's design state: Run, Pause and Stop off, the rest on, the fields
// holding their default texts.
class RecordingPanel final : public ControlPanel {
public:
    // Writes the maps directly instead of through the overrides, so the event list starts empty.
    explicit RecordingPanel(std::string outFile) {
        for (const Control control : kAllControls) {
            enabled[control] = true;
        }
        enabled[Control::cmdSwarm] = false;
        enabled[Control::cmdPause] = false;
        enabled[Control::cmdStop] = false;
        for (const EntryField& field : kEntryFields) {
            fields[field.id] = field.defaultText;
        }
        // Comes after the loop so that the caller's file name wins over any default the loop
        // stored.
        fields[Control::OutFileText] = std::move(outFile);
    }

    void setEnabled(Control control, bool on) override {
        enabled[control] = on;
        // For example, setEnabled(Control::cmdStop, false) logs "disable cmdStop".
        log(std::string(on ? "enable " : "disable ").append(controlName(control)));
    }
    void setPauseCaption(std::string_view caption) override {
        pauseCaption = caption;
        log(std::string("caption ").append(caption));
    }
    void setDisplay(Display label, std::string_view text) override {
        // An unset hook must be skipped, since calling an empty std::function throws. While the
        // hook runs, label() still gives the previous text and the event is not yet logged.
        if (onDisplay) {
            onDisplay(label, text);
        }
        labels[label] = text;
        log(std::string(displayName(label)).append(" ").append(text));
    }
    // Throws std::out_of_range for a control that has no text in the map.
    std::string fieldText(Control field) const override { return fields.at(field); }
    void focusField(Control field) override {
        focus = field;
        log(std::string("focus ").append(controlName(field)));
    }
    // Changes the interval without logging an event, so tests check timerInterval itself.
    void setTimerInterval(int milliseconds) override { timerInterval = milliseconds; }
    void setTimerEnabled(bool on) override {
        timerEnabled = on;
        log(on ? "timer on" : "timer off");
    }
    void showMessage(std::string_view text) override {
        messages.emplace_back(text);
        log(std::string("message ").append(text));
    }
    void showAbout() override {
        ++aboutShown;
        log("about");
    }
    void endProgram() override {
        ++endRequests;
        log("end");
    }
    // Kept out of the events: a run computed ahead logs what one computed
    // in place does.
    void setWaitingForScatter(bool waiting) override {
        waitingForScatter = waiting;
        // Counts only the calls that pass true: true, false, true leaves 2.
        scatterWaits += waiting ? 1 : 0;
    }

    // A label never set reads as empty, and the lookup adds no entry.
    std::string label(Display which) const {
        const auto it = labels.find(which);
        return it == labels.end() ? std::string() : it->second;
    }

    std::map<Control, bool> enabled;
    std::map<Control, std::string> fields;
    std::string pauseCaption = "Pause";
    std::map<Display, std::string> labels;
    std::vector<std::string> messages;
    // Empty until the first focusField() call, then the latest control focused.
    std::optional<Control> focus;
    int timerInterval = 0;
    bool timerEnabled = false;
    int aboutShown = 0;
    int endRequests = 0;
    bool waitingForScatter = false;
    int scatterWaits = 0;
    // Every call in order, for tests that care which came first.
    std::vector<std::string> events;
    // Called before a label changes, so a test can look at the world then.
    std::function<void(Display, std::string_view)> onDisplay;

private:
    void log(std::string event) { events.push_back(std::move(event)); }
};

}  // namespace corvane::fakes
