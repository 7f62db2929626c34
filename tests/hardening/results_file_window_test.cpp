/*
 * Runs the program's window against output names that refuse, hold up or accept the report, then
 * checks the message box, the bytes on disk and the controls. The fixture types a short run; runTo
 * adds the output name, sees the run through and returns the boxes that appeared, and
 * expectOneWarning compares them with the exact wording. The two pipe tests drive the run
 * themselves, because there the report is still waiting when the run has ended. They need the pipe
 * filled and the patience set before the run starts.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "output/write_signals.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/held_fifo.h"
#include "tests/support/window_test.h"
#include "tests/support/without_dac_override.h"

namespace corvane {
namespace {

// The text comes from strerror at run time, so the expected message follows the C library and
// locale in use instead of a fixed English wording.
QString reasonFor(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

class ResultsFileWindowTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        chooseFunction(0);
        type("PopSizeText", QStringLiteral("12"));
        type("MaxIterText", QStringLiteral("3"));
        type("MinErrorText", QStringLiteral("0"));
    }

    // One run to outFile; what the window showed in its boxes.
    std::vector<testing::ModalSeen> runTo(const QString& outFile) {
        type("OutFileText", outFile);
        // Created before the run starts, so that it is already in place when a box opens, either
        // during the run or in the short wait after it.
        testing::ModalCloser closer;
        EXPECT_TRUE(runToTheEnd());
        // The controls can be idle again before the message is shown; these 20 ms of event
        // handling let a late box still be counted.
        QTest::qWait(20);
        EXPECT_EQ(label("Label_gen"), QStringLiteral("3")) << "the run ends as a finished run";
        expectIdleAfterARun();
        return closer.seen();
    }

    static void expectOneWarning(const std::vector<testing::ModalSeen>& seen,
                                 const QString& outFile, int error) {
        // A failed ASSERT leaves only this helper, which is enough to keep front() off an empty
        // vector; the calling test carries on with its next check.
        ASSERT_EQ(seen.size(), 1U);
        EXPECT_EQ(seen.front().icon, QMessageBox::Warning);
        EXPECT_EQ(seen.front().text, QStringLiteral("The report could not be written to \"") +
                                         outFile + QStringLiteral("\": ") + reasonFor(error) +
                                         QStringLiteral("."));
    }
};

TEST_F(ResultsFileWindowTest, NamesThatCannotBeWrittenGiveTheirMessage) {
    // The folder has to exist, since otherwise the name would be free and the run could create an
    // ordinary file there instead of meeting EISDIR.
    ASSERT_TRUE(QDir(scratch_.path()).mkdir(QStringLiteral("a folder")));
    struct Case {
        const char* name;
        QString outFile;
        int error;
    };
    const std::vector<Case> cases{
        {"a directory", scratchPath(QStringLiteral("a folder")), EISDIR},
        {"a missing folder", scratchPath(QStringLiteral("no such folder/results.txt")), ENOENT},
        // The message names it letter for letter, whatever the bytes of each.
        {"a missing folder named with accents",
         scratchPath(QStringLiteral("dossier d'été/résultats.txt")), ENOENT},
        // NAME_MAX is 255.
        {"a name of 300 characters", scratchPath(QString(300, QLatin1Char('r'))), ENAMETOOLONG},
        {"a full device", QStringLiteral("/dev/full"), ENOSPC},
    };
    bool noFullDevice = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GTEST_SKIP would leave the whole test at once, so a missing device is only noted here
        // and the skip comes last, after the checks on what the other cases left behind.
        if (c.error == ENOSPC && !QFile::exists(c.outFile)) {
            noFullDevice = true;
            continue;
        }
        expectOneWarning(runTo(c.outFile), c.outFile, c.error);
    }
    EXPECT_TRUE(QDir(scratchPath(QStringLiteral("a folder"))).isEmpty());
    EXPECT_FALSE(QFile::exists(scratchPath(QStringLiteral("no such folder"))));
    EXPECT_FALSE(QFile::exists(scratchPath(QStringLiteral("dossier d'été"))));
    // QDir::Files does not list directories, so the count is 0 although "a folder" is still there;
    // a partial or empty results file would raise it.
    EXPECT_EQ(QDir(scratch_.path()).entryList(QDir::Files).size(), 0);
    if (noFullDevice) {
        GTEST_SKIP() << "no /dev/full here: the full device went unchecked";
    }
}

TEST_F(ResultsFileWindowTest, EarlierReportsSurviveAFileThatRefusesTheNext) {
    const QString readOnly = scratchPath(QStringLiteral("read only.txt"));
    const QString filling = scratchPath(QStringLiteral("filling.txt"));
    // Each file first receives one complete report, so the later refusals have earlier content
    // that they could damage.
    for (const QString& file : {readOnly, filling}) {
        ASSERT_TRUE(runTo(file).empty());
        ASSERT_TRUE(fileBytes(file).startsWith("Iter: 3 "));
    }

    {
        SCOPED_TRACE("a file that fills up mid-report");
        const QByteArray before = fileBytes(filling);
        // Leaves room for 20 bytes past the present end: a file of 400 bytes could grow to 420.
        // The next report therefore starts to go in and breaks off, and the comparison below holds
        // only if those first bytes are taken out again.
        FileSizeLimit limit(static_cast<rlim_t>(before.size()) + 20);
        ASSERT_TRUE(limit.active());
        expectOneWarning(runTo(filling), filling, EFBIG);
        EXPECT_EQ(fileBytes(filling), before);
    }
    {
        SCOPED_TRACE("a read-only file");
        const QByteArray before = fileBytes(readOnly);
        ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
        WithoutDacOverride asAnyone;
        // A process holding this capability writes to a 0444 file regardless of its mode, so
        // EACCES can be expected only once it is given up. The skip ends the test, which is
        // harmless here because the filling file has already been checked.
        if (!WithoutDacOverride::modeBinds(asAnyone)) {
            GTEST_SKIP() << "root here cannot give up CAP_DAC_OVERRIDE, so the mode binds nothing";
        }
        expectOneWarning(runTo(readOnly), readOnly, EACCES);
        EXPECT_EQ(fileBytes(readOnly), before);
    }
}

TEST_F(ResultsFileWindowTest, ANameWithBlanksAndAccentsIsWrittenAsTyped) {
    const QString name = QStringLiteral("résultats d'été – Ørsted 2026.txt");
    const QString outFile = scratchPath(name);

    ASSERT_TRUE(runTo(outFile).empty());
    const QByteArray first = fileBytes(outFile);
    // The second run goes to the same name, so it must find the file the first one made and append
    // to it; a differently encoded name would show up as a second entry in the folder.
    ASSERT_TRUE(runTo(outFile).empty());
    const QByteArray both = fileBytes(outFile);

    EXPECT_TRUE(first.startsWith("Iter: 3 ")) << first.toStdString();
    EXPECT_TRUE(both.startsWith(first)) << "the earlier report is kept, byte for byte";
    EXPECT_EQ(both.count("Iter: 3 "), 2);
    const QStringList entries = QDir(scratch_.path()).entryList(QDir::Files);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.front(), name);
    // On disk the name is the typed text in UTF-8.
    struct stat info {};
    // The listing above passes through Qt's own decoding, which could undo a wrong encoding made
    // by Qt itself. Asking stat for the raw UTF-8 bytes leaves no such way round.
    EXPECT_EQ(
        ::stat((scratch_.path() + QLatin1Char('/')).toUtf8().append(name.toUtf8()).constData(),
               &info),
        0);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Qt removes an event filter when the filter object is destroyed, so a counter may be a local
    // that goes before its widget.
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        count_ += event->type() == QEvent::Paint ? 1 : 0;
        // The base class returns false, so the event still reaches the widget and counting does
        // not suppress the painting.
        return QObject::eventFilter(watched, event);
    }

private:
    int count_ = 0;
};

// A pipe whose reader holds it open and takes nothing: the report waits for
// it while the window repaints and answers its buttons, and the message
// comes once the reader has taken nothing for the patience.
TEST_F(ResultsFileWindowTest, AReaderThatTakesNothingLeavesTheWindowLive) {
    ignoreWriteSignals();
    HeldFifo held(scratchPath(QStringLiteral("fifo")).toStdString());
    ASSERT_TRUE(held.ready());
    // An empty pipe could take a short report into its buffer with nobody reading; only a full one
    // makes the report wait.
    held.fill();
    // Long enough for the checks up to the idle() test below to finish while the report waits, and
    // well within the 10 seconds later allowed for the message.
    window().courier().setPatience(std::chrono::milliseconds(1500));
    type("OutFileText", QString::fromStdString(held.path()));
    testing::ModalCloser closer;

    ASSERT_TRUE(runToTheEnd());
    expectIdleAfterARun();
    ASSERT_FALSE(window().courier().idle()) << "the report no longer waits for its reader";
    const PaintCounter paints(*widget(Item::picSwarm1));
    widget(Item::picSwarm1)->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count() > 0; }, 1000)) << "no repaint";
    click(Item::cmdStart);
    EXPECT_TRUE(widget(Item::cmdSwarm)->isEnabled()) << "Set Para. unanswered";
    click(Item::cmdStop);
    EXPECT_TRUE(widget(Item::cmdStart)->isEnabled()) << "Stop unanswered";
    // The repaint and the button answers prove something only if the report was still waiting
    // throughout, so this comes after them.
    EXPECT_FALSE(window().courier().idle()) << "the checks outlasted the wait";
    EXPECT_TRUE(closer.seen().empty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.seen().empty(); }, 10000));
    EXPECT_EQ(closer.seen().front().text,
              QStringLiteral("The report could not be written to \"") +
                  QString::fromStdString(held.path()) +
                  QStringLiteral("\": the reader stopped taking data, so none of the report "
                                 "went in."));
    EXPECT_EQ(closer.seen().front().icon, QMessageBox::Warning);
}

TEST_F(ResultsFileWindowTest, TheCloseBoxEndsTheProgramWhileAReportWaits) {
    ignoreWriteSignals();
    HeldFifo held(scratchPath(QStringLiteral("fifo")).toStdString());
    ASSERT_TRUE(held.ready());
    held.fill();
    // The patience exceeds the 2 seconds allowed below, so a destructor that sat out the whole
    // wait would be noticed.
    window().courier().setPatience(std::chrono::seconds(3));
    type("OutFileText", QString::fromStdString(held.path()));
    testing::ModalCloser closer;
    ASSERT_TRUE(runToTheEnd());
    ASSERT_FALSE(window().courier().idle());

    window().close();
    EXPECT_EQ(quitCalls_, 1);
    const auto start = std::chrono::steady_clock::now();
    // Destroys the window while its report is pending, which is the step being timed; window()
    // must not be used after this.
    window_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
        << "the window's end waited for the reader";
    QTest::qWait(20);
    EXPECT_TRUE(closer.seen().empty()) << "no message for a report the program gave up";
}

}  // namespace
}  // namespace corvane
