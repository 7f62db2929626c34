/*
 * Checks what text the parameter fields hold after typing, pasting and arrow keys, and what Set
 * Para. then stores from it. The KeyFilter tests call passes and admitsKey directly, with no
 * window; the others send key events to the window's own fields, so a filter is met on the path a
 * user takes. Text put in by setText or by a paste does not go through the filter, which is why
 * some tests use it to set up a field. One test changes the process-wide locale and has to put it
 * back before it ends.
 */
#include "ui/parameter_entry.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <clocale>
#include <string>

#include "tests/support/test_locale.h"
#include "tests/support/window_test.h"

namespace corvane {
namespace {

class ParameterEntryTest : public testing::WindowTest {};

// Codes below 32 pass whatever the filter, and negative ones count among them; above that the
// filter's own characters decide. The digits rows probe both edges: '/' is 47 and ':' is 58, just
// outside '0' to '9', which is 48 to 57.
TEST(KeyFilter, JudgesCodesAsSigned16BitValues) {
    struct Row {
        KeyFilter filter;
        int code;
        bool passes;
    };
    const Row rows[] = {
        {KeyFilter::digits, '0', true},   {KeyFilter::digits, '9', true},
        {KeyFilter::digits, '/', false},  {KeyFilter::digits, ':', false},
        {KeyFilter::digits, '.', false},  {KeyFilter::digits, ' ', false},
        {KeyFilter::digits, 31, true},    {KeyFilter::digits, 8, true},
        {KeyFilter::digits, -1, true},    {KeyFilter::decimal, '.', true},
        {KeyFilter::decimal, '5', true},  {KeyFilter::decimal, '-', false},
        {KeyFilter::decimal, 'e', false}, {KeyFilter::decimal, ',', false},
        {KeyFilter::none, 'e', true},     {KeyFilter::none, '-', true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(passes(row.filter, static_cast<std::int16_t>(row.code)), row.passes)
            << "filter " << static_cast<int>(row.filter) << ", code " << row.code;
    }
    // The upper half of the 16-bit range is negative, and so passes.
    const QKeyEvent high(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x8000)));
    // Read as a signed 16-bit value, 0x8000 is -32768 and so falls below the control-code limit,
    // while 0x7FFF is 32767, a positive code that is no digit. The pair pins the exact place where
    // the sign flips.
    EXPECT_TRUE(admitsKey(KeyFilter::digits, high));
    const QKeyEvent below(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x7FFF)));
    EXPECT_FALSE(admitsKey(KeyFilter::digits, below));
}

TEST(KeyFilter, LetsKeysThatTypeNothingThrough) {
    const QKeyEvent arrow(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    // Delete carries the text 0x7F, which is 127: neither a digit nor a code under 32. It must
    // still get through, or the key would be dead in the numeric fields.
    const QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    // Ctrl+V can arrive with the control code 0x16 or with the plain letter as its text. Both
    // forms must pass, or the paste shortcut would be swallowed in a digits field.
    const QKeyEvent pasteAsControlCode(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier,
                                       QStringLiteral("\x16"));
    const QKeyEvent pasteAsLetter(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier,
                                  QStringLiteral("v"));
    // AltGr can be reported as Ctrl and Alt together, and such a key does type a character. Ctrl
    // therefore excuses a key from the filter only without Alt, and the '@' is judged and refused.
    const QKeyEvent altGr(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier,
                          QStringLiteral("@"));
    EXPECT_TRUE(admitsKey(KeyFilter::digits, arrow));
    EXPECT_TRUE(admitsKey(KeyFilter::digits, del));
    EXPECT_TRUE(admitsKey(KeyFilter::digits, pasteAsControlCode));
    EXPECT_TRUE(admitsKey(KeyFilter::digits, pasteAsLetter));
    EXPECT_FALSE(admitsKey(KeyFilter::digits, altGr));
}

TEST_F(ParameterEntryTest, FieldsKeepOnlyTheCharactersTheirFilterAdmits) {
    struct Row {
        Item field;
        const char* typed;
        const char* left;
    };
    // The filter judges one character at a time and never the whole text, so "0.9.1" keeps both
    // points and "1e5" becomes 15. The two PopSizeText rows also need focusAndType to replace what
    // is there: the second expects 5, not 125.
    const Row rows[] = {
        {Item::PopSizeText, "1a2", "12"},
        {Item::PopSizeText, "-5", "5"},
        {Item::InertiaWText, "0.9.1", "0.9.1"},
        {Item::MinErrorText, "1e5", "15"},
        {Item::MaxIterText, "3.5", "35"},
        {Item::DimensionText, " 7", "7"},
        {Item::MaxPText, ".5.", ".5."},
        {Item::GloLocText, "x1", "1"},
        {Item::OutFileText, "a-b e.txt", "a-b e.txt"},
    };
    for (const Row& row : rows) {
        focusAndType(row.field, QString::fromLatin1(row.typed));
        EXPECT_EQ(field(row.field)->text(), QString::fromLatin1(row.left))
            << field(row.field)->objectName().toStdString() << " typed " << row.typed;
    }
}

// In a comma locale the comma key means the decimal point in a decimal field
// and stays a comma, or nothing, elsewhere; in the C locale it stays
// swallowed in the decimal fields.
TEST_F(ParameterEntryTest, TheLocalesDecimalKeyTypesAPointInDecimalFields) {
    struct Row {
        Item field;
        const char* typed;
        const char* withComma;
        const char* withPoint;
    };
    // With "0,5" the comma turns into a point in a comma locale but is dropped in the C locale,
    // leaving 05. In a digits field it is dropped under both, so "2,000" gives 2000 either way.
    const Row rows[] = {
        {Item::InertiaWText, "0,5", "0.5", "05"},
        {Item::MinErrorText, "0,00001", "0.00001", "000001"},
        {Item::MaxVText, ",5,", ".5.", "5"},
        {Item::MaxPText, "1.5", "1.5", "1.5"},
        {Item::PopSizeText, "4,0", "40", "40"},
        {Item::MaxIterText, "2,000", "2000", "2000"},
        {Item::OutFileText, "a,b.txt", "a,b.txt", "a,b.txt"},
    };
    const auto typeEveryRow = [this, &rows](bool comma) {
        for (const Row& row : rows) {
            focusAndType(row.field, QString::fromLatin1(row.typed));
            EXPECT_EQ(field(row.field)->text(),
                      QString::fromLatin1(comma ? row.withComma : row.withPoint))
                << field(row.field)->objectName().toStdString() << " typed " << row.typed
                << (comma ? " in a comma locale" : " in the C locale");
        }
    };
    {
        // The enclosing braces end this object's life before the C locale half of the test begins.
        const TestLocale comma(kCommaLocale);
        ASSERT_TRUE(comma.active()) << comma.missing();
        // Set Para. stores what the user meant.
        get<QListWidget>(Item::List_fun)->setCurrentRow(0);
        focusAndType(Item::InertiaWText, QStringLiteral("0,5"));
        // Has to exist before the click, so that a message box raised by Set Para. is seen and
        // closed.
        const testing::ModalCloser closer;
        get<QPushButton>(Item::cmdStart)->click();
        EXPECT_TRUE(closer.seen().empty());
        // Had the comma been dropped, the field would read 05 and the stored inertia would not be
        // a half.
        EXPECT_FLOAT_EQ(window().params().inertiaW, 0.5F);
        get<QPushButton>(Item::cmdStop)->click();

        typeEveryRow(true);
        // The point goes in at the caret.
        focusAndType(Item::InertiaWText, QStringLiteral("15"));
        // Puts the caret between the 1 and the 5. A point added at the end instead would give
        // "15.".
        field(Item::InertiaWText)->setCursorPosition(1);
        QTest::keyClicks(field(Item::InertiaWText), QStringLiteral(","));
        EXPECT_EQ(field(Item::InertiaWText)->text(), QStringLiteral("1.5"));
    }
    // A null second argument only asks for the current locale. The answer is copied because later
    // setlocale calls may overwrite the buffer it points to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    typeEveryRow(false);
    // Later tests share the process, so the locale must go back. The rows use EXPECT, which does
    // not leave the function, so a failed row cannot skip this.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(ParameterEntryTest, BackspaceDeleteAndPasteWorkInEveryField) {
    QGuiApplication::clipboard()->setText(QStringLiteral("-1e5x"));
    for (const EntryField& entry : kEntryFields) {
        QLineEdit* edit = field(itemOf(entry.id));
        SCOPED_TRACE(edit->objectName().toStdString());
        edit->setFocus(Qt::OtherFocusReason);
        // Goes round the key filter, so the same text can start off each field, whatever it
        // admits. Backspace at the end then leaves 12, and Delete at the start leaves 2.
        edit->setText(QStringLiteral("123"));
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), QStringLiteral("12"));
        edit->home(false);
        QTest::keyClick(edit, Qt::Key_Delete);
        EXPECT_EQ(edit->text(), QStringLiteral("2"));

        // A paste is not typing: nothing filters it.
        edit->selectAll();
        // The selected text is replaced. The pasted "-1e5x" has characters that a digits field
        // refuses when typed, so finding it whole shows that the paste was not filtered.
        QTest::keySequence(edit, QKeySequence::Paste);
        EXPECT_EQ(edit->text(), QStringLiteral("-1e5x"));
    }
}

// Fields have no length limit, so what a paste puts in is what Set Para.
// reads: here 12 in every field, behind 39,998 zeros.
TEST_F(ParameterEntryTest, APasteOfFortyThousandCharactersIsKeptWhole) {
    // 39,998 zeros and two digits make 40,000 characters. As a number the text is still 12, so a
    // field cut short would lose the 12 at its end.
    const QString pasted = QString(39998, QLatin1Char('0')) + QStringLiteral("12");
    QGuiApplication::clipboard()->setText(pasted);
    for (const EntryField& entry : kEntryFields) {
        QLineEdit* edit = field(itemOf(entry.id));
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keySequence(edit, QKeySequence::Paste);
        EXPECT_EQ(edit->text().size(), pasted.size()) << edit->objectName().toStdString();
    }
    auto* list = get<QListWidget>(Item::List_fun);
    // The item rectangle is in viewport coordinates, so the click goes to the viewport and not to
    // the list widget around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());

    const testing::ModalCloser closer;
    QTest::mouseClick(get<QPushButton>(Item::cmdStart), Qt::LeftButton);

    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(closer.seen().empty()) << closer.seen().front().text.toStdString();
    EXPECT_EQ(window().params().popSize, 12);
    EXPECT_EQ(window().params().minError, 12.0);
    // The file name is text and not a number, so its zeros must survive.
    EXPECT_EQ(window().params().outFile, pasted.toStdString());
}

TEST_F(ParameterEntryTest, GloLocArrowsSetOneAndZeroWhateverTheModifiers) {
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* before;
        const char* after;
    };
    // The arrows set a value and do not step it: Up turns 25 into 1, not 26, and Down fills an
    // empty field with 0. Left is the control row and must leave the 7 alone.
    const Row rows[] = {
        {Qt::Key_Up, Qt::NoModifier, "7", "1"},        {Qt::Key_Down, Qt::NoModifier, "7", "0"},
        {Qt::Key_Up, Qt::ShiftModifier, "25", "1"},    {Qt::Key_Down, Qt::ShiftModifier, "", "0"},
        {Qt::Key_Down, Qt::ControlModifier, "3", "0"}, {Qt::Key_Up, Qt::KeypadModifier, "0", "1"},
        {Qt::Key_Left, Qt::NoModifier, "7", "7"},
    };
    QLineEdit* gloLoc = field(Item::GloLocText);
    gloLoc->setFocus(Qt::OtherFocusReason);
    for (const Row& row : rows) {
        gloLoc->setText(QString::fromLatin1(row.before));
        QTest::keyClick(gloLoc, row.key, row.modifiers);
        EXPECT_EQ(gloLoc->text(), QString::fromLatin1(row.after))
            << "key " << row.key << " modifiers " << row.modifiers.toInt();
    }

    // Only GloLocText has the arrows.
    QLineEdit* popSize = field(Item::PopSizeText);
    popSize->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(popSize, Qt::Key_Up);
    // 40 is the text the field starts with in this test, since nothing has typed in it.
    EXPECT_EQ(popSize->text(), QStringLiteral("40"));
}

TEST_F(ParameterEntryTest, ChoosingAnEntrySetsTheCodeAndCaptionByPosition) {
    for (int position = 0; position < static_cast<int>(kBenchmarkFunctions.size()); ++position) {
        chooseFunction(position);
        expectChosen(position);
    }

    // The arrow keys choose as well.
    QTest::keyClick(get<QListWidget>(Item::List_fun), Qt::Key_Up);
    // The loop leaves the last entry chosen, and Up moves one back. Expecting 3 therefore relies
    // on the list having five entries, at positions 0 to 4.
    expectChosen(3);
}

}  // namespace
}  // namespace corvane
