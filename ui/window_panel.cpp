#include "ui/window_panel.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>

#include "ui/about_box.h"
#include "ui/display_label.h"
#include "ui/program_identity.h"
#include "ui/tick_timer.h"

namespace corvane {

void showWarning(QWidget& parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, programName(), text, QMessageBox::Ok, &parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // A message quotes file names as typed: one holding "<b>" is a name, not
    // markup to render.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // Without a window manager nothing hands the activation back, and the
    // field that kept the focus would not have it.
    parent.window()->activateWindow();
}

WindowPanel::WindowPanel(QWidget& window, const ItemWidgets& widgets, TickTimer& timer, Quit quit)
    : window_(window),
      widgets_(widgets),
      timer_(timer),
      quit_(std::move(quit)),
      busyDelay_(new QTimer(&window)) {
    busyDelay_->setSingleShot(true);
    busyDelay_->setInterval(kBusyAfterMs);
    QObject::connect(busyDelay_, &QTimer::timeout, &window, [this] {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        busyShown_ = true;
    });
}

// The override cursor is the application's: it must not outlive the wait.
WindowPanel::~WindowPanel() { hideBusyCursor(); }

void WindowPanel::setWaitingForScatter(bool waiting) {
    if (waiting) {
        busyDelay_->start();
    } else {
        hideBusyCursor();
    }
}

void WindowPanel::hideBusyCursor() {
    busyDelay_->stop();
    if (std::exchange(busyShown_, false)) {
        QApplication::restoreOverrideCursor();
    }
}

void WindowPanel::setEnabled(Control control, bool enabled) {
    widget(itemOf(control))->setEnabled(enabled);
}

void WindowPanel::setPauseCaption(std::string_view caption) {
    if (auto* button = qobject_cast<QPushButton*>(widget(Item::cmdPause))) {
        button->setText(QString::fromUtf8(caption));
    }
}

void WindowPanel::setDisplay(Display label, std::string_view text) {
    if (auto* display = dynamic_cast<DisplayLabel*>(widget(itemOf(label)))) {
        display->showValue(QString::fromUtf8(text));
    }
}

std::string WindowPanel::fieldText(Control field) const {
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget(itemOf(field)))) {
        return edit->text().toStdString();
    }
    return {};
}

void WindowPanel::focusField(Control field) {
    widget(itemOf(field))->setFocus(Qt::OtherFocusReason);
}

void WindowPanel::setTimerInterval(int milliseconds) { timer_.setInterval(milliseconds); }

void WindowPanel::setTimerEnabled(bool enabled) {
    if (enabled) {
        timer_.start();
    } else {
        timer_.stop();
    }
}

void WindowPanel::showMessage(std::string_view text) {
    showWarning(window_, QString::fromUtf8(text));
}

void WindowPanel::showAbout() { showAboutBox(&window_); }

void WindowPanel::endProgram() {
    // Qt's quit closes the window, whose close box ends the program again.
    if (ending_) {
        return;
    }
    ending_ = true;
    // No tick may run between the request and the end of the event loop.
    timer_.stop();
    if (quit_) {
        quit_();
    }
}

}  // namespace corvane
