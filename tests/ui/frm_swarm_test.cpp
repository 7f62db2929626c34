/*
 * Plays whole sessions through the window's fields and buttons: Set Para. takes the fields over,
 * Run starts a timer that brings the generations, and Pause, Stop, the close box or the iteration
 * limit halts them. Most tests call enterRun first, then press the buttons in that order and wait,
 * because the run goes on only while events are handled. Results are read from the labels, from
 * the report file and, in one test, from the pixels of the plot. Other tests check how numbers are
 * written under different system locales and what is refused before a run can start.
 */
#include "ui/frm_swarm.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringDecoder>

#include "tests/support/field_needs.h"
#include "tests/support/test_locale.h"
#include "tests/support/window_test.h"

namespace corvane {
namespace {

// Adds to WindowTest the filling in of the fields; Set Para. is left for the test to press.
class FrmSwarmTest : public testing::WindowTest {
protected:
    // Parameters for a short run whose dots land in view: many slow
    // particles, so some start near the centre and stay there. A minimum
    // error of 0 is never undercut, so only maxIter ends the run.
    void enterRun(const QString& maxIter) {
        chooseFunction(0);
        focusAndType(Item::MinErrorText, QStringLiteral("0"));
        focusAndType(Item::PopSizeText, QStringLiteral("2000"));
        focusAndType(Item::MaxVText, QStringLiteral("0.1"));
        focusAndType(Item::MaxIterText, maxIter);
        field(Item::OutFileText)->setFocus(Qt::OtherFocusReason);
        // The path goes in whole, without key events.
        field(Item::OutFileText)->setText(resultsPath());
    }
};

TEST_F(FrmSwarmTest, AWholeRunWritesOneReportAndLeavesTheWindowIdle) {
    enterRun(QStringLiteral("5"));
    click(Item::cmdStart);
    // Once the parameters are taken, Run and Stop are on while Set Para. and the fields are off,
    // so the values cannot change under a run.
    expectEnabled({Item::cmdSwarm, Item::cmdStop}, {Item::cmdStart, Item::PopSizeText});
    click(Item::cmdSwarm);
    // The click returns with the run still under way, so the report may be read only after
    // waitUntilIdle.
    EXPECT_TRUE(window().timer().isActive());
    ASSERT_TRUE(waitUntilIdle());

    const QByteArray report = results();
    EXPECT_TRUE(report.startsWith("Iter: 5 ")) << report.toStdString();
    // The text stands once in a report, so a second report written to the same file would make the
    // count 2.
    EXPECT_EQ(report.count("Iter: "), 1);
    EXPECT_EQ(labelText(Item::Label_gen), QStringLiteral("5"));
    EXPECT_FALSE(labelText(Item::Label_binx).isEmpty());
    EXPECT_FALSE(labelText(Item::Label_bfit).isEmpty());
    expectIdleAfterARun();
    // The fields keep what was typed.
    EXPECT_EQ(field(Item::MaxIterText)->text(), QStringLiteral("5"));

    const QImage shot = widget(Item::picSwarm1)->grab().toImage();
    int black = 0;
    int red = 0;
    int white = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Only exact colours count; a blended pixel adds to none of the three sums.
            black += c == QColor(Qt::black) ? 1 : 0;
            red += c == QColor(Qt::red) ? 1 : 0;
            white += c == QColor(Qt::white) ? 1 : 0;
        }
    }
    // More than half of the plot must still be background: of 300 x 200 pixels, at least 30001.
    // One pixel each of red and white is enough to show that dots were drawn.
    EXPECT_GT(black, shot.width() * shot.height() / 2);
    EXPECT_GT(red, 0);
    EXPECT_GT(white, 0);
}

// What the system's number settings say, the label and the report write.
TEST_F(FrmSwarmTest, NumbersTakeTheSystemsDecimalSeparator) {
    // Has to be in force before the run, since the numbers are written while it goes on, and stays
    // so to the end of the test.
    const TestLocale comma(kCommaLocale);
    ASSERT_TRUE(comma.active()) << comma.missing();
    enterRun(QStringLiteral("2"));
    ASSERT_TRUE(runToTheEnd());

    const QString best = labelText(Item::Label_bfit);
    EXPECT_TRUE(best.contains(QLatin1Char(',')) && !best.contains(QLatin1Char('.')))
        << best.toStdString();
    const QByteArray report = results();
    // The blanks on both sides make the whole number match; a report with more or fewer digits
    // than the label would fail.
    EXPECT_TRUE(report.contains(" Best val: " + best.toUtf8() + " ")) << report.toStdString();
    // Skips the five characters of "Pos. " and keeps what comes before the first carriage return:
    // "Pos. 0,12\r\n" gives "0,12".
    const QByteArray firstPosition = report.mid(report.indexOf("Pos. ") + 5).split('\r').front();
    EXPECT_TRUE(firstPosition.contains(',') && !firstPosition.contains('.'))
        << firstPosition.toStdString();
}

// A separator of two bytes does not fit where the program writes one: the
// label, a message and the report keep the point, and never hold half a
// character.
TEST_F(FrmSwarmTest, ASeparatorOfTwoBytesLeavesThePoint) {
    const TestLocale twoBytes(kTwoByteSeparatorLocale);
    ASSERT_TRUE(twoBytes.active()) << twoBytes.missing();
    enterRun(QStringLiteral("2"));
    ASSERT_TRUE(runToTheEnd());

    const QString best = labelText(Item::Label_bfit);
    // A replacement character would be the trace of half a character that had been decoded.
    EXPECT_TRUE(best.contains(QLatin1Char('.')) && !best.contains(QChar::ReplacementCharacter))
        << best.toStdString();
    const QByteArray report = results();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString reportText = utf8(report);
    // Asked only after the assignment to reportText, because the decoder does its work when its
    // result is turned into a string; before that there would be no error to see.
    EXPECT_FALSE(utf8.hasError()) << report.toStdString();
    EXPECT_TRUE(reportText.contains(QStringLiteral(" Best val: ") + best + QLatin1Char(' ')))
        << report.toStdString();

    // Typed digit by digit; the nearest single lies just above the limit.
    focusAndType(Item::MaxPText, QStringLiteral("1000000100000000000000000000000"));
    const testing::ModalCloser closer;
    click(Item::cmdStart);
    // front() may be used only once a box has been recorded, hence the assertion on the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.seen().empty(); }, 5000));
    EXPECT_EQ(closer.seen().front().text.toStdString(),
              fieldNeeds().at(Control::MaxPText) + "; it is 1.0000001E+30.");
}

// The keys filter what is typed, not what is pasted: a million characters
// of junk reach Set Para., whose box quotes only their start.
TEST_F(FrmSwarmTest, AMillionPastedCharactersAreRefusedQuotingTheirStart) {
    chooseFunction(0);
    const QString junk = QStringLiteral("4x").repeated(500'000);
    // The two characters repeated 500,000 times make the million.
    QApplication::clipboard()->setText(junk);
    QLineEdit* edit = field(Item::PopSizeText);
    edit->setFocus(Qt::OtherFocusReason);
    // Selected so that the paste replaces the field's old text; otherwise the size checked below
    // would be larger than the junk's.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(edit->text().size(), junk.size());

    const testing::ModalCloser closer;
    click(Item::cmdStart);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.seen().empty(); }, 5000));
    // The quotation is the first 60 characters, thirty times "4x", closed by an ellipsis.
    EXPECT_EQ(closer.seen().front().text.toStdString(), fieldNeeds().at(Control::PopSizeText) +
                                                            "; \"" + junk.left(60).toStdString() +
                                                            "\u2026\" is not one.");
    EXPECT_FALSE(widget(Item::cmdSwarm)->isEnabled());
}

TEST_F(FrmSwarmTest, PauseContinueAndStopThroughTheButtons) {
    // Many generations, so that the run is still going when each button is pressed.
    enterRun(QStringLiteral("30000"));
    click(Item::cmdStart);
    click(Item::cmdSwarm);
    // A filled label means that at least one generation has been shown, so there is a number to
    // compare later.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !labelText(Item::Label_gen).isEmpty(); }, 5000));

    click(Item::cmdPause);
    EXPECT_EQ(get<QPushButton>(Item::cmdPause)->text(), QStringLiteral("Continue..."));
    EXPECT_FALSE(window().timer().isActive());
    expectEnabled({Item::cmdPause, Item::cmdStop, Item::cmdHelp},
                  {Item::cmdStart, Item::cmdExit, Item::cmdSwarm});
    const QString pausedAt = labelText(Item::Label_gen);
    // Gives a timer that was still running the time to move the label on.
    QTest::qWait(200);
    EXPECT_EQ(labelText(Item::Label_gen), pausedAt);

    click(Item::cmdPause);
    EXPECT_EQ(get<QPushButton>(Item::cmdPause)->text(), QStringLiteral("Pause"));
    // Compared as numbers, since as text "10" would sort before "9".
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return labelText(Item::Label_gen).toInt() > pausedAt.toInt(); }, 5000));

    click(Item::cmdStop);
    EXPECT_FALSE(window().timer().isActive());
    expectEnabled({Item::cmdStart, Item::cmdStop, Item::cmdExit, Item::PopSizeText},
                  {Item::cmdSwarm, Item::cmdPause});
    const QString stoppedAt = labelText(Item::Label_gen);
    QTest::qWait(200);
    EXPECT_EQ(labelText(Item::Label_gen), stoppedAt);
    // A run that was stopped leaves no report, unlike one that reaches its limit.
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(quitCalls_, 0);
}

TEST_F(FrmSwarmTest, TheCloseBoxDuringARunEndsTheProgramWithoutAReport) {
    enterRun(QStringLiteral("30000"));
    click(Item::cmdStart);
    click(Item::cmdSwarm);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !labelText(Item::Label_gen).isEmpty(); }, 5000));

    EXPECT_TRUE(window().close());
    EXPECT_EQ(quitCalls_, 1);
    EXPECT_FALSE(window().timer().isActive());
    // Closing only hides the window here; the labels can still be read, and must not move on.
    const QString lastGeneration = labelText(Item::Label_gen);
    QTest::qWait(200);
    EXPECT_EQ(labelText(Item::Label_gen), lastGeneration);
    // Stricter than an empty report: the file must not have been created at all.
    EXPECT_FALSE(QFile::exists(resultsPath()));
}

TEST_F(FrmSwarmTest, ExitEndsTheProgramAndSetParaWithoutAFunctionRefuses) {
    testing::ModalCloser closer;
    // No enterRun before this, so no function is chosen and Set Para. has to refuse.
    click(Item::cmdStart);
    QTest::qWait(20);
    ASSERT_EQ(closer.seen().size(), 1U);
    EXPECT_EQ(closer.seen().front().text, QStringLiteral("Please select a function!"));
    EXPECT_FALSE(widget(Item::cmdSwarm)->isEnabled());

    click(Item::cmdExit);
    EXPECT_EQ(quitCalls_, 1);
}

}  // namespace
}  // namespace corvane
