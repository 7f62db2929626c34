#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/benchmarks.h"
#include "ui/frm_swarm.h"

namespace corvane::testing {

struct ModalSeen {
    QString objectName;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat textFormat = Qt::AutoText;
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
            note.textFormat = box->textFormat();
        }
        seen_.push_back(note);
        dialog->accept();
    }

    QTimer timer_;
    std::vector<ModalSeen> seen_;
};

// A shown, active window whose Exit and close box are only counted, with
// a scratch folder for its results file. Controls are found by Item, or by
// object name as a user (or an accessibility tool) would find them.
class WindowTest : public ::testing::Test {
protected:
    static constexpr int kRunTimeoutMs = 60000;

    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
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
    QString labelText(Item item) { return get<QLabel>(item)->text(); }
    static QString focusName() {
        const QWidget* focused = QApplication::focusWidget();
        return focused != nullptr ? focused->objectName() : QStringLiteral("(none)");
    }

    template <class T>
    T* named(const char* name) {
        T* found = window().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool enabled(const char* name) { return named<QWidget>(name)->isEnabled(); }
    QString label(const char* name) { return named<QLabel>(name)->text(); }

    void click(Item item) { click(get<QPushButton>(item)); }
    void click(const char* buttonName) { click(named<QPushButton>(buttonName)); }

    // Through the window's handle, as a real click arrives: the press meets
    // the top-level window before click-to-focus moves the focus.
    void clickThroughWindow(Item item) {
        QWidget* target = widget(item);
        const QPoint centre = target->mapTo(window_.get(), target->rect().center());
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, centre);
    }

    void chooseFunction(int position) {
        auto* list = get<QListWidget>(Item::List_fun);
        QListWidgetItem* entry = list->item(position);
        list->scrollToItem(entry);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(entry).center());
    }

    // The list's entry at a position is chosen: its code stored, its caption
    // shown.
    void expectChosen(int position) {
        const BenchmarkFunction& function =
            kBenchmarkFunctions.at(static_cast<std::size_t>(position));
        EXPECT_EQ(window().params().funType, static_cast<std::int16_t>(function.code))
            << "position " << position;
        EXPECT_EQ(labelText(Item::Label_fun).toStdString(), function.caption)
            << "position " << position;
    }

    void focusAndType(Item item, const QString& text) {
        QLineEdit* edit = field(item);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // Replaces a field's text by typing, as the user would, letters beyond
    // ASCII included.
    void type(const char* fieldName, const QString& text) {
        auto* edit = named<QLineEdit>(fieldName);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(edit, c.toLatin1());
            } else {
                // QTest maps only ASCII to keys; a keyboard layout sends the letter as text.
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            }
        }
        ASSERT_EQ(edit->text(), text) << fieldName;
    }

    // Until the run in progress has ended and Set Para. is enabled again.
    bool waitUntilIdle() {
        return QTest::qWaitFor([this] { return widget(Item::cmdStart)->isEnabled(); },
                               kRunTimeoutMs);
    }

    // Set Para. and Run, then wait for the run's end.
    bool runToTheEnd() {
        click(Item::cmdStart);
        if (!widget(Item::cmdSwarm)->isEnabled()) {
            ADD_FAILURE() << "Set Para. was refused";
            return false;
        }
        click(Item::cmdSwarm);
        return waitUntilIdle();
    }

    void expectEnabled(std::initializer_list<Item> on, std::initializer_list<Item> off) {
        for (const Item item : on) {
            EXPECT_TRUE(widget(item)->isEnabled()) << widget(item)->objectName().toStdString();
        }
        for (const Item item : off) {
            EXPECT_FALSE(widget(item)->isEnabled()) << widget(item)->objectName().toStdString();
        }
    }

    // The window idle after a run that ended on its own.
    void expectIdleAfterARun() {
        expectEnabled({Item::cmdStart, Item::cmdExit, Item::cmdHelp, Item::PopSizeText,
                       Item::OutFileText, Item::List_fun},
                      {Item::cmdSwarm, Item::cmdPause, Item::cmdStop});
        EXPECT_FALSE(window().timer().isActive());
    }

    // A file in the scratch folder, and the results file the window writes
    // when OutFileText names resultsPath().
    QString scratchPath(const QString& name) const { return scratch_.filePath(name); }
    QString resultsPath() const { return scratchPath(QStringLiteral("results.txt")); }
    QByteArray results() const { return fileBytes(resultsPath()); }

    static QByteArray fileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir scratch_;
    std::unique_ptr<FrmSwarm> window_;
    int quitCalls_ = 0;

private:
    static void click(QPushButton* button) {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

}  // namespace corvane::testing

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
