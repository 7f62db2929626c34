#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <string>

#include "tests/ui/window_fixture.h"

namespace corvane::hardening {

// Runs through the real window, its controls found by object name as a
// user (or an accessibility tool) would find them.
class WindowRunTest : public corvane::testing::WindowTest {
protected:
    static constexpr int kRunTimeoutMs = 60000;

    template <class T>
    T* named(const char* name) {
        T* found = window().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Replaces a field's text by typing, as the user would.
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

    void chooseFunction(int row) {
        auto* list = named<QListWidget>("List_fun");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

    void click(const char* buttonName) {
        auto* button = named<QPushButton>(buttonName);
        ASSERT_TRUE(button->isEnabled()) << buttonName;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    bool enabled(const char* name) { return named<QWidget>(name)->isEnabled(); }

    QString label(const char* name) { return named<QLabel>(name)->text(); }

    bool waitUntilIdle() {
        return QTest::qWaitFor([this] { return enabled("cmdStart"); }, kRunTimeoutMs);
    }

    // Set Para. and Run, then wait for the run's end.
    bool runToTheEnd() {
        click("cmdStart");
        if (!enabled("cmdSwarm")) {
            ADD_FAILURE() << "Set Para. was refused";
            return false;
        }
        click("cmdSwarm");
        return waitUntilIdle();
    }

    // The window idle after a run that ended on its own.
    void expectIdleAfterARun() {
        for (const char* on :
             {"cmdStart", "cmdExit", "cmdHelp", "PopSizeText", "OutFileText", "List_fun"}) {
            EXPECT_TRUE(enabled(on)) << on;
        }
        for (const char* off : {"cmdSwarm", "cmdPause", "cmdStop"}) {
            EXPECT_FALSE(enabled(off)) << off;
        }
        EXPECT_FALSE(window().timer().isActive());
    }
};

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace corvane::hardening
