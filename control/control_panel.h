#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The window's controls that the run controller switches, in layout order.
enum class Control {
    cmdStart,
    cmdSwarm,
    cmdPause,
    cmdStop,
    cmdExit,
    cmdHelp,
    PopSizeText,
    DimensionText,
    GloLocText,
    MinErrorText,
    MaxVText,
    MaxPText,
    MaxIterText,
    InertiaWText,
    OutFileText,
    List_fun,
};

enum class Display {
    Label_gen,
    Label_binx,
    Label_bfit,
};

// The window operations the run controller uses; the window implements it.
class ControlPanel {
public:
    virtual ~ControlPanel() = default;
    virtual void setEnabled(Control control, bool enabled) = 0;
    virtual void setPauseCaption(std::string_view caption) = 0;
    virtual void setDisplay(Display label, std::string_view text) = 0;
    // The text of an entry field (PopSizeText .. OutFileText).
    virtual std::string fieldText(Control field) const = 0;
    virtual void focusField(Control field) = 0;
    virtual void setTimerInterval(int milliseconds) = 0;
    virtual void setTimerEnabled(bool enabled) = 0;
    // A modal box with a warning icon, an OK button and the application title.
    virtual void showMessage(std::string_view text) = 0;
    virtual void showAbout() = 0;
    virtual void endProgram() = 0;
    // Run waits for the swarm's scatter, off the window's thread: a window
    // shows that it is busy once the wait has lasted a while. A panel that
    // shows no wait ignores it.
    virtual void setWaitingForScatter(bool /*waiting*/) {}
};

}  // namespace corvane
