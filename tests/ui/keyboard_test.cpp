#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "tests/support/window_test.h"

namespace corvane {
namespace {

// Everything through keys sent to whichever widget has the focus.
class Keyboard : public testing::WindowTest {
protected:
    static QWidget* focused() { return QApplication::focusWidget(); }

    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_NE(focused(), nullptr);
        QTest::keyClick(focused(), key, modifiers);
    }

    // Tab until the control has the focus; a round is 17 stops.
    void tabTo(Item item) {
        for (int step = 0; step < 20 && focused() != widget(item); ++step) {
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(focused(), widget(item)) << "Tab never reached " << rowOf(item).name;
    }

    // Tab selects a field's whole text, so typing replaces it.
    void typeInto(Item item, const QString& text) {
        tabTo(item);
        QTest::keyClicks(focused(), text);
        EXPECT_EQ(field(item)->text(), text) << rowOf(item).name;
    }

    // Sphere for a run of its full length (a minimum error of 0 is never
    // undercut), its report in a scratch folder, the focus on Set Para.
    void prepareRun(const QString& generations) {
        typeInto(Item::MinErrorText, QStringLiteral("0"));
        typeInto(Item::MaxIterText, generations);
        typeInto(Item::OutFileText, resultsPath());
        tabTo(Item::List_fun);
        press(Qt::Key_Down);
        press(Qt::Key_Up);
        tabTo(Item::cmdStart);
    }
};

TEST_F(Keyboard, AWholeRunWithKeysOnly) {
    ASSERT_EQ(focused(), widget(Item::cmdStart));

    prepareRun(QStringLiteral("5"));
    expectChosen(0);

    press(Qt::Key_Space);
    ASSERT_TRUE(widget(Item::cmdSwarm)->isEnabled()) << "Set Para. did not take";
    tabTo(Item::cmdSwarm);
    press(Qt::Key_Return);
    ASSERT_TRUE(window().timer().isActive()) << "Run did not start";
    ASSERT_TRUE(waitUntilIdle());

    const QByteArray report = results();
    EXPECT_TRUE(report.startsWith("Iter: 5 ")) << report.toStdString();
    EXPECT_EQ(report.count("Iter: "), 1);
    EXPECT_EQ(labelText(Item::Label_gen), QStringLiteral("5"));
    // Screen readers are told how it ended, through the window's description.
    const QString told =
        QAccessible::queryAccessibleInterface(&window())->text(QAccessible::Description);
    EXPECT_TRUE(told.contains(QStringLiteral("ended at generation 5"))) << told.toStdString();
    EXPECT_TRUE(told.contains(labelText(Item::Label_bfit))) << told.toStdString();
    // The last generation is heard too, at most a second after it is shown.
    QAccessibleInterface* generation =
        QAccessible::queryAccessibleInterface(widget(Item::Label_gen));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return generation->text(QAccessible::Name) == QStringLiteral("Generation: 5"); },
        5000));
    EXPECT_EQ(quitCalls_, 0);
}

// A press that disables the focused button hands the focus to the button
// used next, without passing through the plot on the way.
TEST_F(Keyboard, TheFocusFollowsTheRunFromButtonToButton) {
    prepareRun(QStringLiteral("3"));
    testing::ModalCloser closer;

    QStringList visited;
    // Heard only while visited lives: the window's teardown moves the focus too.
    const QObject listening;
    QObject::connect(qApp, &QApplication::focusChanged, &listening,
                     [&visited](QWidget*, QWidget* now) {
                         visited << (now != nullptr ? now->objectName() : QStringLiteral("(none)"));
                     });
    struct Step {
        Qt::Key key;
        Item focusAfter;
    };
    const Step steps[] = {
        {Qt::Key_Space, Item::cmdSwarm},   // Set Para.
        {Qt::Key_Return, Item::cmdPause},  // Run
        {Qt::Key_Space, Item::cmdPause},   // Pause keeps it
        {Qt::Key_Space, Item::cmdPause},   // Continue... too
        {Qt::Key_Tab, Item::cmdStop},
        {Qt::Key_Space, Item::cmdStart},  // Stop, though it stays on
        {Qt::Key_Space, Item::cmdSwarm},
        {Qt::Key_Enter, Item::cmdPause},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "after key 0x" << std::hex << step.key << " "
                                          << visited.join(' ').toStdString());
        press(step.key);
        ASSERT_EQ(focusName(), QString::fromUtf8(rowOf(step.focusAfter).name));
    }
    // The third generation ends the run and disables Pause.
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(focusName(), QStringLiteral("cmdStart"));
    EXPECT_FALSE(visited.contains(QStringLiteral("picSwarm1"))) << visited.join(' ').toStdString();
    EXPECT_TRUE(closer.seen().empty());
}

// Stop is disabled by the run's end too.
TEST_F(Keyboard, TheEndOfARunHandsTheFocusFromStopToSetPara) {
    prepareRun(QStringLiteral("40"));
    testing::ModalCloser closer;
    press(Qt::Key_Space);
    press(Qt::Key_Space);
    ASSERT_EQ(focusName(), QStringLiteral("cmdPause"));
    press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("cmdStop"));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(focusName(), QStringLiteral("cmdStart"));
}

TEST_F(Keyboard, EnterReturnAndSpacePressTheFocusedButton) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(::testing::Message() << "key 0x" << std::hex << key);
        testing::ModalCloser closer;
        tabTo(Item::cmdHelp);
        press(key);
        QTest::qWait(20);
        ASSERT_EQ(closer.seen().size(), 1U);
        EXPECT_EQ(closer.seen().front().objectName, QStringLiteral("AboutBox"));
        // Every box is titled with the program's name, the About box too.
        EXPECT_EQ(closer.seen().front().title, QStringLiteral("Corvane"));
        EXPECT_EQ(closer.seen().front().icon, QMessageBox::Information);
    }
    // Set Para. with no function chosen refuses; Enter reached it.
    testing::ModalCloser closer;
    tabTo(Item::cmdStart);
    press(Qt::Key_Return);
    QTest::qWait(20);
    ASSERT_EQ(closer.seen().size(), 1U);
    EXPECT_EQ(closer.seen().front().text, QStringLiteral("Please select a function!"));
    EXPECT_EQ(closer.seen().front().title, QStringLiteral("Corvane"));

    tabTo(Item::cmdExit);
    press(Qt::Key_Enter);
    EXPECT_EQ(quitCalls_, 1);
}

TEST_F(Keyboard, EnterInAFieldPressesNoButton) {
    testing::ModalCloser closer;
    tabTo(Item::PopSizeText);
    press(Qt::Key_Return);
    press(Qt::Key_Enter);
    QTest::qWait(20);
    EXPECT_TRUE(closer.seen().empty());
    EXPECT_EQ(focused(), widget(Item::PopSizeText));
    EXPECT_EQ(quitCalls_, 0);
}

TEST_F(Keyboard, ArrowKeysInTheListChooseTheFunction) {
    struct Step {
        Qt::Key key;
        int position;
    };
    const Step steps[] = {
        {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Down, 4},
        {Qt::Key_Down, 4}, {Qt::Key_Up, 3},   {Qt::Key_Home, 0}, {Qt::Key_End, 4},
    };
    tabTo(Item::List_fun);
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "key 0x" << std::hex << step.key);
        press(step.key);
        expectChosen(step.position);
    }
    // The arrows leave the focus in the list.
    EXPECT_EQ(focused(), widget(Item::List_fun));
}

}  // namespace
}  // namespace corvane
