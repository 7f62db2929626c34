/*
 * Drives the window with clicks and Tab keys while a text field is empty, and checks whether the
 * focus may leave that field. The tests share one order: focusAndType leaves the field empty, a
 * ModalCloser is made before the click or key so that it records the box, and then the focus and
 * the recorded boxes are compared with what is expected. A refused move must give one warning with
 * the field's own text and keep the focus where it was; a move let through must show no warning.
 */
#include "ui/empty_field_guard.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "tests/support/window_test.h"

namespace corvane {
namespace {

using testing::ModalCloser;

class EmptyFieldGuardTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // With a function chosen, a Set Para. that slipped through would
        // answer with a message of its own.
        auto* list = get<QListWidget>(Item::List_fun);
        // Row 0 is also the baseline for the refused click on the list, which must leave it
        // current.
        list->setCurrentRow(0);
    }

    // Expects exactly one box in the closer's lifetime, with exact wording. The size is asserted
    // first because front() on an empty container is undefined; a failed assertion leaves only
    // this helper, and the test goes on.
    static void expectWarning(const ModalCloser& closer, const char* message) {
        ASSERT_EQ(closer.seen().size(), 1U);
        const testing::ModalSeen& box = closer.seen().front();
        EXPECT_EQ(box.objectName, QStringLiteral("MessageBox"));
        EXPECT_EQ(box.title, QStringLiteral("Corvane"));
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.text, QString::fromLatin1(message));
    }
};

TEST_F(EmptyFieldGuardTest, ClickOnSetParaFromAnEmptyFieldIsLost) {
    focusAndType(Item::MaxVText, QString());
    ASSERT_EQ(focusName(), QStringLiteral("MaxVText"));
    {
        // The block ends the closer's life before the second click, which is expected to raise no
        // box.
        ModalCloser closer;
        clickThroughWindow(Item::cmdStart);
        QTest::qWait(20);
        expectWarning(closer, "Please enter positive integer here");
    }
    EXPECT_EQ(focusName(), QStringLiteral("MaxVText"));
    // Set Para. did not run: Run is still off and the fields still on.
    EXPECT_FALSE(widget(Item::cmdSwarm)->isEnabled());
    EXPECT_TRUE(widget(Item::MaxVText)->isEnabled());

    // Filled again, the same click goes through.
    QTest::keyClicks(field(Item::MaxVText), QStringLiteral("10"));
    // Goes through because the field is filled and SetUp has chosen a function; Run coming on is
    // the sign that Set Para. ran.
    clickThroughWindow(Item::cmdStart);
    EXPECT_TRUE(widget(Item::cmdSwarm)->isEnabled());
}

TEST_F(EmptyFieldGuardTest, EveryControlButExitAndAboutTriggersTheCheck) {
    // refused says whether the warning must come, focusAfter which widget must hold the focus once
    // the click is dealt with.
    struct Row {
        Item target;
        bool refused;
        const char* focusAfter;
    };
    const Row rows[] = {
        {Item::cmdStart, true, "MaxVText"},    {Item::List_fun, true, "MaxVText"},
        {Item::picSwarm1, true, "MaxVText"},   {Item::MaxPText, true, "MaxVText"},
        {Item::OutFileText, true, "MaxVText"}, {Item::Label5, false, "MaxVText"},
        {Item::cmdSwarm, false, "MaxVText"},  // disabled: the focus does not move
        {Item::cmdHelp, false, "cmdHelp"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(widget(row.target)->objectName().toStdString());
        // Each round starts again from an empty MaxVText, since the round before may have left the
        // focus elsewhere.
        focusAndType(Item::MaxVText, QString());
        // A new closer for each row, so that the count of one covers this click alone.
        ModalCloser closer;
        clickThroughWindow(row.target);
        QTest::qWait(20);
        EXPECT_EQ(focusName(), QString::fromLatin1(row.focusAfter));
        if (row.refused) {
            expectWarning(closer, "Please enter positive integer here");
        } else if (row.target == Item::cmdHelp) {
            // About does open a box, but its own and not the warning, so the object name tells the
            // two apart.
            ASSERT_EQ(closer.seen().size(), 1U);
            EXPECT_EQ(closer.seen().front().objectName, QStringLiteral("AboutBox"));
            EXPECT_TRUE(closer.seen().front().text.startsWith(QStringLiteral("Corvane 1.")));
        } else {
            EXPECT_TRUE(closer.seen().empty());
        }
    }
    // A refused click on the list chose nothing new.
    EXPECT_EQ(get<QListWidget>(Item::List_fun)->currentRow(), 0);
}

TEST_F(EmptyFieldGuardTest, ExitEndsTheProgramFromAnEmptyField) {
    focusAndType(Item::PopSizeText, QString());
    ModalCloser closer;
    clickThroughWindow(Item::cmdExit);
    QTest::qWait(20);
    EXPECT_TRUE(closer.seen().empty());
    // One quit and no box: the empty field neither holds Exit back nor shows its warning first.
    EXPECT_EQ(quitCalls_, 1);
}

TEST_F(EmptyFieldGuardTest, TabOutOfAnEmptyFieldIsRefused) {
    focusAndType(Item::PopSizeText, QString());
    {
        ModalCloser closer;
        QTest::keyClick(field(Item::PopSizeText), Qt::Key_Tab);
        QTest::qWait(20);
        expectWarning(closer, "Please enter a positive integer here");
    }
    EXPECT_EQ(focusName(), QStringLiteral("PopSizeText"));

    focusAndType(Item::MinErrorText, QString());
    {
        ModalCloser closer;
        // Backwards is refused as well; only the step from PopSizeText back to About, tested
        // below, is let through.
        QTest::keyClick(field(Item::MinErrorText), Qt::Key_Tab, Qt::ShiftModifier);
        QTest::qWait(20);
        expectWarning(closer, "Please enter a numeric value here");
    }
    EXPECT_EQ(focusName(), QStringLiteral("MinErrorText"));
}

TEST_F(EmptyFieldGuardTest, ShiftTabFromTheFirstFieldReachesAboutUnchecked) {
    focusAndType(Item::PopSizeText, QString());
    ModalCloser closer;
    // Going back from PopSizeText lands on cmdHelp, which a click may also reach from an empty
    // field.
    QTest::keyClick(field(Item::PopSizeText), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::qWait(20);
    EXPECT_TRUE(closer.seen().empty());
    EXPECT_EQ(focusName(), QStringLiteral("cmdHelp"));
}

TEST_F(EmptyFieldGuardTest, ASingleBlankPasses) {
    focusAndType(Item::PopSizeText, QStringLiteral(" "));
    ASSERT_EQ(field(Item::PopSizeText)->text(), QString());  // the filter swallows a typed blank
    // setText sends no key events, so the blank gets past the filter. The field then holds one
    // character, and the guard does not count it as empty.
    field(Item::PopSizeText)->setText(QStringLiteral(" "));
    ModalCloser closer;
    QTest::keyClick(field(Item::PopSizeText), Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("DimensionText"));

    field(Item::OutFileText)->setFocus(Qt::OtherFocusReason);
    field(Item::OutFileText)->setText(QStringLiteral(" "));
    // The same for a click: a refusal would have kept the focus in OutFileText.
    clickThroughWindow(Item::List_fun);
    QTest::qWait(20);
    EXPECT_EQ(focusName(), QStringLiteral("List_fun"));
    EXPECT_TRUE(closer.seen().empty());
}

TEST_F(EmptyFieldGuardTest, EachFieldShowsItsOwnMessage) {
    struct Row {
        Item field;
        const char* message;
    };
    const Row rows[] = {
        {Item::PopSizeText, "Please enter a positive integer here"},
        {Item::DimensionText, "Please enter positive number here"},
        {Item::GloLocText, "Please enter either 0(global) or 1(local) here"},
        {Item::MinErrorText, "Please enter a numeric value here"},
        {Item::MaxVText, "Please enter positive integer here"},
        {Item::MaxPText, "Please enter positive number here"},
        {Item::MaxIterText, "Please enter positive integer here"},
        {Item::InertiaWText, "Please enter a numeric value here"},
        {Item::OutFileText, "Please enter a result file name here"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(widget(row.field)->objectName().toStdString());
        focusAndType(row.field, QString());
        ModalCloser closer;
        // The plot is no field, so one target serves for every row.
        clickThroughWindow(Item::picSwarm1);
        QTest::qWait(20);
        expectWarning(closer, row.message);
        // Filled again so that the next round can move the focus out of this field without a
        // refusal.
        field(row.field)->setText(QStringLiteral("1"));
    }
}

}  // namespace
}  // namespace corvane
