#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <vector>

#include "ui/frm_swarm.h"

namespace corvane::testing {

struct ModalSeen {
    QString objectName;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Accepts every modal box that opens while it lives and notes what it
// showed, so a test never blocks on a box it did not expect.
class ModalCloser {
public:
    ModalCloser() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { poll(); });
        timer_.start();
    }

    const std::vector<ModalSeen>& seen() const { return seen_; }

private:
    void poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        ModalSeen note{dialog->objectName(), dialog->windowTitle(), {}, QMessageBox::NoIcon};
        if (const auto* box = qobject_cast<QMessageBox*>(dialog)) {
            note.text = box->text();
            note.icon = box->icon();
        }
        seen_.push_back(note);
        dialog->accept();
    }

    QTimer timer_;
    std::vector<ModalSeen> seen_;
};

// A shown, active window whose Exit and close box are only counted.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<FrmSwarm>([this] { ++quitCalls_; });
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    void TearDown() override { window_.reset(); }

    FrmSwarm& window() { return *window_; }
    QWidget* widget(Item item) { return window_->widget(item); }
    template <class T>
    T* get(Item item) {
        return window_->widgetAs<T>(item);
    }
    QLineEdit* field(Item item) { return get<QLineEdit>(item); }
    static QString focusName() {
        const QWidget* focused = QApplication::focusWidget();
        return focused != nullptr ? focused->objectName() : QStringLiteral("(none)");
    }

    // Through the window's handle, as a real click arrives: the press meets
    // the top-level window before click-to-focus moves the focus.
    void clickThroughWindow(Item item) {
        QWidget* target = widget(item);
        const QPoint centre = target->mapTo(window_.get(), target->rect().center());
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, centre);
    }

    void focusAndType(Item item, const QString& text) {
        QLineEdit* edit = field(item);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    std::unique_ptr<FrmSwarm> window_;
    int quitCalls_ = 0;
};

}  // namespace corvane::testing

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
