#pragma once

#include <QString>

#include <functional>

#include "control/control_panel.h"
#include "ui/window_layout.h"

class QTimer;
class QWidget;

namespace corvane {

class TickTimer;

// A modal box with a warning icon, an OK button and the program's name as
// its title.
void showWarning(QWidget& parent, const QString& text);

// The run controller's view of the window: its widgets, Timer1 and the
// message boxes.
class WindowPanel final : public ControlPanel {
public:
    using Quit = std::function<void()>;

    // quit ends the program; main passes the application's quit, tests a
    // recorder.
    WindowPanel(QWidget& window, const ItemWidgets& widgets, TickTimer& timer, Quit quit);
    ~WindowPanel() override;

    WindowPanel(const WindowPanel&) = delete;
    WindowPanel& operator=(const WindowPanel&) = delete;

    // How long Run waits for a scatter before the busy cursor shows.
    static constexpr int kBusyAfterMs = 300;

    void setEnabled(Control control, bool enabled) override;
    void setPauseCaption(std::string_view caption) override;
    void setDisplay(Display label, std::string_view text) override;
    std::string fieldText(Control field) const override;
    void focusField(Control field) override;
    void setTimerInterval(int milliseconds) override;
    void setTimerEnabled(bool enabled) override;
    void showMessage(std::string_view text) override;
    void showAbout() override;
    void endProgram() override;
    // The busy cursor, over every window of the program, once the wait has
    // lasted kBusyAfterMs; it goes when the wait ends.
    void setWaitingForScatter(bool waiting) override;

private:
    QWidget* widget(Item item) const { return widgets_[static_cast<std::size_t>(item)]; }
    void hideBusyCursor();

    QWidget& window_;
    const ItemWidgets& widgets_;
    TickTimer& timer_;
    Quit quit_;
    bool ending_ = false;
    QTimer* busyDelay_;
    bool busyShown_ = false;
};

}  // namespace corvane
