/*
 * Drives the window by typed keys and clicks and checks that the plot menu's copy entry yields a
 * shell command repeating the last run. Data goes from the fields through a run to the clipboard,
 * then into a shell, whose printed line and appended report are held against the window's labels
 * and report. Further tests cover when the entry is enabled, how the menu opens and how a request
 * given at opening fills the fields. The clipboard is shared between tests, so each writes to it
 * before trusting what it reads.
 */
#include <QAction>
#include <QClipboard>
#include <QMenu>

#include <cstdio>
#include <memory>
#include <string>

#include "cli/batch_run.h"
#include "cli/command_options.h"
#include "tests/support/window_test.h"

namespace corvane::testing {
namespace {

// The report without its date and time, the last two words of its first line.
QByteArray withoutTime(QByteArray report) {
    const qsizetype end = report.indexOf("\r\n");
    // Searches backwards from the line's end: the first space found precedes the time, the next
    // the date. "run  D T" has end 8, cut 6, then 4, and the loop below takes it to 3, leaving
    // "run". The first line must end in CRLF and hold both spaces.
    qsizetype cut = report.lastIndexOf(' ', end - 1);
    cut = report.lastIndexOf(' ', cut - 1);
    while (cut > 0 && report[cut - 1] == ' ') {
        --cut;
    }
    return report.remove(cut, end - cut);
}

// What a shell command prints, run in folder with the program on PATH.
std::string shellOutput(const QString& folder, const QString& command) {
    // The PATH setting stands before the command, so it holds for that command alone, and the
    // program's own folder is searched first.
    const std::string line = "cd '" + folder.toStdString() +
                             "' && PATH='" CORVANE_BINARY_DIR "':$PATH " + command.toStdString();
    std::string output;
    // Only standard output comes through the pipe. If it can't be opened the result is empty, and
    // the caller's comparison reports it.
    if (FILE* pipe = ::popen(line.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return output;
}

class RepeatRun : public WindowTest {
protected:
    // The window as `corvane` with these options would open it.
    void openWith(const RunRequest& request) {
        // The new window is built before the assignment destroys the one held until now.
        window_ = std::make_unique<FrmSwarm>([this] { ++quitCalls_; }, request);
        window_->show();
        window_->activateWindow();
        // A failed assertion here leaves just this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    // Finds the entry by its exact text; after a failure it returns null, so callers check before
    // using it.
    QAction* copyRun() {
        const QList<QAction*> entries = window().plotMenu().menu().actions();
        for (QAction* entry : entries) {
            if (entry->text() == QStringLiteral("Copy Run as Command")) {
                return entry;
            }
        }
        ADD_FAILURE() << "no Copy Run as Command";
        return nullptr;
    }

    // Goes through the keyboard shortcut rather than the action, so a disabled entry is put to the
    // test too.
    void pressCopyRun() {
        QTest::keyClick(&window(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    }

    QString plotDescription() { return widget(Item::picSwarm1)->accessibleDescription(); }
};

// A run typed and clicked in the window, and its copied command run in a
// shell, write the same report bar the time; the command's line shows what
// the window's labels showed.
TEST_F(RepeatRun, TheCopiedCommandRepeatsTheWindowsRun) {
    RunRequest request;
    // A fixed seed lets the command and the printed line be compared with known text.
    request.seed = 20261225;
    openWith(request);
    focusAndType(Item::OutFileText, resultsPath());
    focusAndType(Item::DimensionText, QStringLiteral("5"));
    focusAndType(Item::GloLocText, QStringLiteral("3"));
    focusAndType(Item::MaxIterText, QStringLiteral("150"));
    chooseFunction(2);
    ASSERT_TRUE(runToTheEnd());
    const QByteArray window = results();
    ASSERT_FALSE(window.isEmpty());

    // Cleared first, so the text read below can only come from this key press.
    QApplication::clipboard()->clear();
    pressCopyRun();
    const QString command = QApplication::clipboard()->text();
    ASSERT_TRUE(command.startsWith(QStringLiteral("corvane --batch --seed=20261225 ")))
        << command.toStdString();
    EXPECT_TRUE(command.contains(QStringLiteral(" --function=rastrigin"))) << command.toStdString();

    const std::string lines = shellOutput(scratchPath({}), command);
    const std::string expectedLine = "1\t20261225\t" + labelText(Item::Label_gen).toStdString() +
                                     "\t" + labelText(Item::Label_bfit).toStdString() + "\t" +
                                     labelText(Item::Label_binx).toStdString() + "\n";
    EXPECT_EQ(lines, std::string(kBatchHeader) + expectedLine) << command.toStdString();
    const QByteArray both = results();
    // The shell's run appends to the same file. Equal lengths make the window's size the exact
    // start of the second report, which the split below relies on.
    ASSERT_EQ(both.size(), 2 * window.size()) << both.toStdString();
    EXPECT_EQ(withoutTime(both.mid(window.size())), withoutTime(window));
}

TEST_F(RepeatRun, CopyRunWaitsForTheFirstRunAndTheSeedIsDescribed) {
    QAction* entry = copyRun();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    EXPECT_FALSE(entry->isEnabled());
    const QString before = plotDescription();

    // A marker that must survive both presses made before a run exists, one before and one after
    // the parameters are set.
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    pressCopyRun();
    focusAndType(Item::MaxIterText, QStringLiteral("20"));
    chooseFunction(0);
    click(Item::cmdStart);
    pressCopyRun();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("untouched"));
    EXPECT_FALSE(entry->isEnabled());

    // The entry is enabled as soon as the run starts; the test waits for its end only at the
    // bottom.
    click(Item::cmdSwarm);
    EXPECT_TRUE(entry->isEnabled());
    const auto& run = window().controller().lastRun();
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(plotDescription(),
              before + QStringLiteral(" The run's seed is %1.").arg(QString::number(run->seed)));
    pressCopyRun();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), repeatCommand(*run));
    ASSERT_TRUE(waitUntilIdle());
}

// The right button on the plot, and the Menu key or Shift+F10 wherever the
// focus is, open the plot's menu; a field keeps its own shortcuts.
TEST_F(RepeatRun, TheMenuOpensFromMouseAndKeysAndFieldsKeepTheirShortcuts) {
    const QMenu& menu = window().plotMenu().menu();
    QWidget* plot = widget(Item::picSwarm1);
    // Through the window's handle, where Qt turns the right button into a
    // context-menu request.
    QTest::mouseClick(window().windowHandle(), Qt::RightButton, {},
                      plot->mapTo(&window(), plot->rect().center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 2000));
    // Closed so that the next wait can't be met by this menu still showing. The accessor gives a
    // const menu, hence the cast.
    const_cast<QMenu&>(menu).close();

    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        field(Item::MaxVText)->setFocus(Qt::OtherFocusReason);
        QTest::keySequence(&window(), keys);
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 2000))
            << keys.toString().toStdString();
        const_cast<QMenu&>(menu).close();
    }

    QLineEdit* size = field(Item::PopSizeText);
    size->setFocus(Qt::OtherFocusReason);
    size->selectAll();
    QTest::keySequence(size, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("40"));
    // End drops the selection and puts the cursor after "40", so the paste appends and gives
    // "4040"; over the selection it would leave "40".
    QTest::keyClick(size, Qt::Key_End);
    QTest::keySequence(size, QKeySequence::Paste);
    EXPECT_EQ(size->text(), QStringLiteral("4040"));
    QTest::keySequence(size, QKeySequence::Undo);
    EXPECT_EQ(size->text(), QStringLiteral("40"));
}

TEST_F(RepeatRun, TheCommandLinesFieldsAreTypedInAndItsFunctionChosen) {
    RunRequest request;
    request.fieldTexts[entryIndex(Control::PopSizeText)] = "25";
    request.fieldTexts[entryIndex(Control::OutFileText)] = "out file.txt";
    request.function = FunctionCode::schafferF6;
    openWith(request);
    EXPECT_EQ(field(Item::PopSizeText)->text(), QStringLiteral("25"));
    EXPECT_EQ(field(Item::OutFileText)->text(), QStringLiteral("out file.txt"));
    // A field the request leaves out keeps its default.
    EXPECT_EQ(field(Item::DimensionText)->text(), QStringLiteral("2"));
    // Rows count from zero, so schafferF6 is the fifth entry.
    EXPECT_EQ(get<QListWidget>(Item::List_fun)->currentRow(), 4);
    expectChosen(4);
    EXPECT_EQ(focusName(), QStringLiteral("cmdStart"));
}

}  // namespace
}  // namespace corvane::testing
