/*
 * Checks animation recordings of a swarm run, made from the main window, from the landscape window
 * and from the batch, by decoding the written files and comparing frames, timing or raw bytes. The
 * fixture opens a window on a fixed-seed run and answers the recording question from choice_, so a
 * test sets its choice first and then triggers the menu entry. The batch runs the same request
 * in-process through runBatch, and one test also starts the built program in a shell. For the
 * landscape, a watcher sits between the batch and its recording and keeps what a real window draws
 * for each generation, as the expected frames.
 */
#include <QAction>
#include <QMenu>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "cli/batch_run.h"
#include "control/generation_watcher.h"
#include "output/gif_palette.h"
#include "output/system_formats.h"
#include "tests/support/decoded_animation.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/window_test.h"
#include "ui/batch_recording.h"
#include "ui/landscape_recorder.h"
#include "ui/landscape_window.h"
#include "ui/plot_recorder.h"
#include "ui/plot_widget.h"
#include "ui/record_dialog.h"

namespace corvane::testing {
namespace {

// A short Rastrigin run whose swarm gathers where the plot shows it.
RunRequest shortRun(const std::string& results) {
    // The fixed seed is what lets separate runs be compared byte for byte. The seed, function and
    // iteration limit are repeated as options in the command line of the landscape batch test, so
    // change both together. `results` is the path the run's report goes to.
    RunRequest request;
    request.seed = 20270103;
    request.function = FunctionCode::rastrigin;
    request.fieldTexts[entryIndex(Control::MaxIterText)] = "60";
    request.fieldTexts[entryIndex(Control::DimensionText)] = "2";
    request.fieldTexts[entryIndex(Control::OutFileText)] = results;
    return request;
}

// Replaces the base fixture's window with one opened on shortRun's request, so its fields and seed
// match those batchRecording uses.
class RecordAnimation : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Runs after the base SetUp, because it replaces the window held in window_.
        openWith(shortRun(resultsPath().toStdString()));
    }

    void openWith(const RunRequest& request) {
        window_ = std::make_unique<FrmSwarm>([this] { ++quitCalls_; }, request);
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        // Stands in for the recording dialog. The lambda reads choice_ when it is called, not when
        // it is installed, so each test can change the answer later without opening a new window.
        window_->setAskRecording([this](QWidget&, const RecordOffer&) { return choice_; });
    }

    QAction* entry(const QString& start) {
        for (QAction* action : window().plotMenu().menu().actions()) {
            // Matched by its start because "Stop Recording" gains the file's name while a
            // recording is open. With no match the test is marked failed and null comes back, so a
            // caller that goes on must not dereference it.
            if (action->text().startsWith(start)) {
                return action;
            }
        }
        ADD_FAILURE() << "no " << start.toStdString();
        return nullptr;
    }

    // Presses Ctrl+Shift+A with the choice already in place and returns the path to decode later.
    // The empty third field is the picture size, which only the landscape recording sets. The file
    // is not complete until the recording has been closed.
    std::string record(const char* name, int scale) {
        std::string file = scratchPath(QString::fromUtf8(name)).toStdString();
        choice_ = RecordChoice{QString::fromStdString(file), scale, {}};
        QTest::keyClick(&window(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        return file;
    }

    // The same run from the batch, recorded as --record would.
    std::string batchRecording(const char* name, int scale) {
        // Results go to batch.txt in the scratch folder, and repeated calls in one test share that
        // path; only the recording's name differs between calls.
        std::string file = scratchPath(QString::fromUtf8(name)).toStdString();
        BatchSettings settings;
        settings.request = shortRun(scratchPath(QStringLiteral("batch.txt")).toStdString());
        settings.record = plotRecordings({file, scale});
        BatchState state;
        std::ostringstream lines;
        std::ostringstream messages;
        // EXPECT, not ASSERT, since a fatal assertion cannot be used in a function that returns a
        // value. The path is returned even after a failure.
        EXPECT_EQ(runBatch(settings, LocaleFormats(), lines, messages, state), kBatchSucceeded)
            << messages.str();
        return file;
    }

    // Computed without a window, from plotInnerSize(). The first test checks that this equals the
    // real plot widget's inner size.
    static QSize frameSize(int scale) { return PlotRecorder::frameSize(plotInnerSize(), scale); }

    static DecodedAnimation decoded(const std::string& file, int scale) {
        const QSize size = frameSize(scale);
        return decodeAnimation(file, size.width(), size.height());
    }

    int shownGeneration() { return labelText(Item::Label_gen).toInt(); }

    // The ways a recording can be closed before the run has reached its own end.
    enum class End { stop, stopRecording, closeBox };
    void end(End how) {
        switch (how) {
            case End::stop:
                click(Item::cmdStop);
                break;
            case End::stopRecording:
                QTest::keyClick(&window(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
                break;
            case End::closeBox:
                window().close();
                break;
        }
    }

    // The answer the next recording question gets: file, scale and, for the landscape, a size.
    // Empty until a test sets it.
    std::optional<RecordChoice> choice_;
};

// Chosen before Run, the window's recording holds every generation, and
// the batch's recording of the same fields and seed is the same file.
TEST_F(RecordAnimation, WindowAndBatchWriteTheSameFileFromGenerationOne) {
    // The batch has no widget to measure, so equal files depend on this size agreeing with the
    // widget's.
    EXPECT_EQ(plotInnerSize(), get<PlotWidget>(Item::picSwarm1)->innerSize());
    const std::string windowFile = record("window.gif", 2);
    ASSERT_NE(window().recording(), nullptr);
    EXPECT_FALSE(entry(QStringLiteral("Record Animation..."))->isEnabled());
    // The lookup is by prefix, so the full text with the file's name has to be checked separately.
    EXPECT_EQ(entry(QStringLiteral("Stop Recording"))->text(),
              QStringLiteral("Stop Recording window.gif"));
    ASSERT_TRUE(runToTheEnd());
    EXPECT_EQ(window().recording(), nullptr) << "closed as the run ended";
    EXPECT_TRUE(entry(QStringLiteral("Record Animation..."))->isEnabled());

    const DecodedAnimation frames = decoded(windowFile, 2);
    // One frame a generation: a run ending at generation 60 gives 60 frames, the last of them held
    // for two seconds.
    ASSERT_EQ(frames.frames.size(), static_cast<std::size_t>(shownGeneration()));
    EXPECT_NEAR(frames.durations.back(), 2.0, 1e-9);
    const std::string batchFile = batchRecording("batch.gif", 2);
    // The comparison is made inside EXPECT_TRUE so that a mismatch does not print two binary files
    // into the log.
    EXPECT_TRUE(readFile(windowFile) == readFile(batchFile));
    EXPECT_TRUE(readFile(batchRecording("again.gif", 2)) == readFile(batchFile));
}

// Joining a run under way, the recording starts at the next generation
// shown, with the picture the batch drew at that generation.
TEST_F(RecordAnimation, JoiningARunStartsAtTheNextGenerationShown) {
    click(Item::cmdStart);
    click(Item::cmdSwarm);
    // Paused before stepping, so that only F10 advances the run and it stands at exactly
    // generation 5 when the recording is chosen.
    click(Item::cmdPause);
    for (int step = 0; step < 5; ++step) {
        QTest::keyClick(&window(), Qt::Key_F10);
        window().finishEngineWork();
    }
    ASSERT_EQ(shownGeneration(), 5);
    const std::string windowFile = record("joined.gif", 1);
    click(Item::cmdPause);
    ASSERT_TRUE(waitUntilIdle());
    const int last = shownGeneration();

    const DecodedAnimation joined = decoded(windowFile, 1);
    const DecodedAnimation whole = decoded(batchRecording("whole.gif", 1), 1);
    ASSERT_EQ(whole.frames.size(), static_cast<std::size_t>(last));
    // Generation 5 was already on show when recording began, so it is not in the file. Had the run
    // ended at 60, the joined file would hold 55 frames, generations 6 to 60.
    ASSERT_EQ(joined.frames.size(), static_cast<std::size_t>(last - 5));
    // Frame k of the whole recording holds generation k + 1, so index 5 is generation 6.
    EXPECT_TRUE(joined.frames.front().pixels == whole.frames[5].pixels) << "generation 6";
    EXPECT_TRUE(joined.frames.back().pixels == whole.frames.back().pixels) << "the last";
}

// Stop, Stop Recording and the close box (Exit is off while a run goes on)
// close the file, which plays up to there.
TEST_F(RecordAnimation, StopStopRecordingAndTheCloseBoxCloseTheFile) {
    struct Row {
        const char* name;
        End end;
        bool runGoesOn;  // after the recording ended
    };
    // The close box comes last because it closes the window the other rows still need; the loop
    // breaks right after it.
    const Row rows[] = {
        {"stop.gif", End::stop, false},
        {"stop-recording.gif", End::stopRecording, true},
        {"close-box.gif", End::closeBox, false},
    };
    for (const Row& row : rows) {
        const std::string file = record(row.name, 1);
        click(Item::cmdStart);
        click(Item::cmdSwarm);
        // Waits for some frames first, so that the decoded count can show that what was recorded
        // before the end was kept.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window().recording()->framesShown() >= 3; },
                                    kRunTimeoutMs));
        end(row.end);
        EXPECT_EQ(window().recording(), nullptr) << row.name;
        // Decoded straight after the recording ended, with no further waiting: the file must
        // already be complete when recording() turns null.
        const std::size_t frames = decoded(file, 1).frames.size();
        EXPECT_GE(frames, 3U) << row.name;
        if (row.runGoesOn) {
            EXPECT_TRUE(window().timer().isActive()) << "the run goes on";
            ASSERT_TRUE(waitUntilIdle());
            // Decoded a second time once the run is over. An equal count shows that the
            // generations after Stop Recording were not appended.
            EXPECT_EQ(decoded(file, 1).frames.size(), frames) << "nothing after Stop Recording";
        }
        if (row.end == End::closeBox) {
            break;
        }
        // After Stop or a finished run the button may already be off, so it is clicked only while
        // enabled. The next row needs an idle window to press Start in.
        if (widget(Item::cmdStop)->isEnabled()) {
            click(Item::cmdStop);
        }
        ASSERT_TRUE(waitUntilIdle());
    }
}

TEST_F(RecordAnimation, AFileThatCannotBeWrittenIsSaidInAWarningBox) {
    const ScratchDir dir{"corvane-record-"};
    const std::filesystem::path full = dir.path() / "full.gif";
    // On Linux /dev/full opens normally but fails each write with "no space left". The link gives
    // it a name ending in .gif, and the message is expected to show the link's path.
    std::filesystem::create_symlink("/dev/full", full);
    ModalCloser closer;
    choice_ = RecordChoice{QString::fromStdString(full.string()), 3, {}};
    QTest::keyClick(&window(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    // Opening succeeded, so the recording exists at this point; the failure only comes with the
    // writing.
    ASSERT_NE(window().recording(), nullptr);
    // A recording that fails must not stop the run itself.
    ASSERT_TRUE(runToTheEnd());
    ASSERT_TRUE(QTest::qWaitFor([&closer] { return !closer.seen().empty(); }, kRunTimeoutMs));
    EXPECT_EQ(closer.seen().front().text.toStdString(), "The animation could not be written to \"" +
                                                            full.string() +
                                                            "\": No space left on device.");
    EXPECT_EQ(window().recording(), nullptr);

    // Here the file cannot even be opened, so the warning comes without any run being started.
    choice_ = RecordChoice{scratchPath(QStringLiteral("no-such-folder/run.gif")), 1, {}};
    entry(QStringLiteral("Record Animation..."))->trigger();
    // The closer keeps every box it has seen, so the second failure is the one that brings the
    // count to two.
    ASSERT_TRUE(QTest::qWaitFor([&closer] { return closer.seen().size() == 2; }, kRunTimeoutMs));
    EXPECT_TRUE(closer.seen().back().text.contains(QStringLiteral("No such file or directory")))
        << closer.seen().back().text.toStdString();
    EXPECT_EQ(window().recording(), nullptr);
}

// The landscape window's own entry records its picture at the size chosen,
// an odd one here, captioned as the plot's frames are, one a generation.
TEST_F(RecordAnimation, TheLandscapeWindowRecordsItsPictureAtTheSizeChosen) {
    // Closes and notes any message box that appears, so an unexpected warning shows up in the last
    // check instead of blocking the test.
    ModalCloser closer;
    LandscapeWindow& landscape = window().landscapeWindow();
    QAction* record = nullptr;
    for (QAction* action : landscape.menu().actions()) {
        if (action->text() == QStringLiteral("Record Animation...")) {
            record = action;
        }
    }
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    const QSize size(321, 181);
    const std::string file = scratchPath(QStringLiteral("landscape.webm")).toStdString();
    choice_ = RecordChoice{QString::fromStdString(file), 1, size};
    record->trigger();
    ASSERT_NE(window().recording(), nullptr);
    EXPECT_FALSE(entry(QStringLiteral("Record Animation..."))->isEnabled()) << "one at a time";
    ASSERT_TRUE(runToTheEnd());
    EXPECT_EQ(window().recording(), nullptr);

    // The recorder is asked for the frame's size, since the file's frames need not have the size
    // chosen for the picture.
    const QSize frame = LandscapeRecorder::frameSize(size);
    const DecodedAnimation decoded = decodeAnimation(file, frame.width(), frame.height());
    // At 20 frames a second the two-second hold of the last generation takes 40 frames, its own
    // and 39 repeats. A run of 60 generations gives 99 frames.
    ASSERT_EQ(decoded.frames.size(), static_cast<std::size_t>(shownGeneration() + 39));
    EXPECT_EQ(av_cmp_q(decoded.frameRate, AVRational{20, 1}), 0);
    // With n generations there are n + 39 frames, so size - 40 is index n - 1, the first frame of
    // the last generation. A higher PSNR means more alike; staying below 40 dB shows that the
    // picture changed between the first and last generation.
    EXPECT_LT(psnr(decoded.frames.front(), decoded.frames[decoded.frames.size() - 40]), 40.0)
        << "the swarm moved";
    // The streamed text is evaluated only if the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(closer.seen().empty()) << closer.seen().front().text.toStdString();
}

// Passes each generation on to the batch's landscape recording and to a
// landscape window of the recording's size, and keeps the frame of what
// the window draws once its landscape is the generation's own.
class WindowBeside final : public GenerationWatcher {
public:
    explicit WindowBeside(QSize size) : window_(LocaleFormats().decimalSeparator()) {
        window_.resize(size);
        window_.show();
    }

    // Wraps a recording factory. The returned one lets the batch's factory make its recording,
    // remembers that watcher and puts this object in its place, so each generation passes through
    // here first. It captures `this`, so the object must outlive the batch run.
    RecordingFactory around(RecordingFactory batch) {
        return [this, batch = std::move(batch)](std::uint64_t run, std::uint64_t seed) {
            RecordingStart start = batch(run, seed);
            recording_ = start.watcher;
            start.watcher = this;
            window_.setSeed(seed);
            return start;
        };
    }

    void generationShown(const SwarmParams& params, LandscapeDots dots, int generation,
                         const GenerationSummary& summary) override {
        // The recording gets a copy of the dots before they are moved into the window; swapping
        // the two calls would hand it moved-from dots.
        recording_->generationShown(params, dots, generation, summary);
        window_.generationShown(params, std::move(dots), generation, summary);
        // The landscape has to be finished before picture() is read, or the frame could show an
        // earlier generation's landscape.
        window_.finishDrawing();
        // Caption values come from the same parameters and summary the recording received, so both
        // captions should read the same.
        const RecordedGeneration shown{findFunction(params.funType)->caption, generation,
                                       summary.bestValue};
        frames.push_back(rgbaOf(captionedFrame(window_.picture(), shown,
                                               LandscapeRecorder::captionScale(window_.size()))));
    }

    std::vector<RgbaFrame> frames;

private:
    LandscapeWindow window_;
    // Not owned: the watcher the wrapped factory returned, set before the first generation
    // arrives.
    GenerationWatcher* recording_ = nullptr;
};

// The picture as the GIF holds it: through the palette its first frame made.
RgbaFrame throughPalette(GifPalette& palette, const RgbaFrame& picture) {
    // Four bytes a pixel, so a quarter as many palette indices.
    std::vector<std::uint8_t> indices(picture.pixels.size() / 4);
    palette.map(picture.view(), indices, picture.width);
    RgbaFrame mapped{picture.width, picture.height, {}};
    for (const std::uint8_t index : indices) {
        const std::uint32_t argb = palette.argb()[index];
        // Unpacks 0xAARRGGBB into R, G, B, A bytes, each cast keeping the low eight bits:
        // 0xffcc8800 becomes cc, 88, 00, and alpha is always written as ff.
        mapped.pixels.insert(mapped.pixels.end(), {static_cast<std::uint8_t>(argb >> 16),
                                                   static_cast<std::uint8_t>(argb >> 8),
                                                   static_cast<std::uint8_t>(argb), 0xff});
    }
    return mapped;
}

// --record-view=landscape: every frame is the landscape window's picture
// of that generation at the size asked for, its landscape drawn for it;
// an odd size too; and a second batch writes the same bytes.
TEST_F(RecordAnimation, TheBatchRecordsTheLandscapeAsItsWindowDrawsItAtEverySize) {
    for (const QSize size : {QSize(365, 271), QSize(480, 360)}) {
        // New for each size, so its frames start empty and line up with the file's by index.
        WindowBeside beside(size);
        const std::string file =
            scratchPath(QStringLiteral("landscape-%1.gif").arg(size.width())).toStdString();
        BatchSettings settings;
        settings.request = shortRun(scratchPath(QStringLiteral("batch.txt")).toStdString());
        // Coordinate 3 held where the best stands: a landscape a generation.
        settings.request.fieldTexts[entryIndex(Control::DimensionText)] = "3";
        RecordRequest request{file, 1, RecordRequest::View::landscape, size.width(), size.height()};
        settings.record = beside.around(landscapeRecordings(request));
        BatchState state;
        std::ostringstream lines;
        std::ostringstream messages;
        ASSERT_EQ(runBatch(settings, LocaleFormats(), lines, messages, state), kBatchSucceeded)
            << messages.str();

        const QSize frame = LandscapeRecorder::frameSize(size);
        const DecodedAnimation decoded = decodeAnimation(file, frame.width(), frame.height());
        ASSERT_EQ(decoded.frames.size(), beside.frames.size()) << size.width();
        ASSERT_GE(decoded.frames.size(), 10U);
        EXPECT_EQ(av_cmp_q(decoded.frameRate, AVRational{20, 1}), 0);
        // One frame at 20 a second lasts 1/20 = 0.05 seconds; the last is held for 2.
        EXPECT_NEAR(decoded.durations.front(), 0.05, 1e-9);
        EXPECT_NEAR(decoded.durations.back(), 2.0, 1e-9);
        // A GIF holds at most 256 colours a palette, so the window's frames are reduced through
        // the same palette before an exact comparison. Checking the last frame as well shows that
        // the first frame's palette still serves at the end.
        GifPalette palette = GifPalette::fromFrame(beside.frames.front().view());
        for (const std::size_t k : {std::size_t{0}, decoded.frames.size() - 1}) {
            EXPECT_TRUE(decoded.frames[k].pixels ==
                        throughPalette(palette, beside.frames[k]).pixels)
                << size.width() << "x" << size.height() << ", frame " << k + 1;
        }

        // Without the wrapper this time, so beside.frames does not grow and the batch is shown to
        // give the same file with no window watching.
        settings.record = landscapeRecordings(request);
        // Read before the second batch, which writes to the same path.
        const std::string first = readFile(file);
        ASSERT_EQ(runBatch(settings, LocaleFormats(), lines, messages, state), kBatchSucceeded);
        EXPECT_TRUE(readFile(file) == first) << "the same bytes again";

        // The program itself, with no display and only its own QGuiApplication.
        std::string command = "cd '";
        // The program runs inside the scratch folder, so the relative names program.txt and
        // program.gif land there. The paths are quoted for the shell in case they contain spaces.
        command += scratchPath(QString()).toStdString();
        command += "' && env -u DISPLAY -u WAYLAND_DISPLAY '" CORVANE_BINARY_DIR
                   "/corvane' --batch --seed=20270103 --function=rastrigin "
                   "--max-iterations=60 --dimension=3 --output=program.txt "
                   "--record=program.gif --record-view=landscape --record-size=";
        // Completes the option begun in the literal above, as in --record-size=365x271.
        command += std::to_string(size.width()) + "x" + std::to_string(size.height());
        command += " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_TRUE(readFile(scratchPath(QStringLiteral("program.gif")).toStdString()) == first)
            << "the program's file";
    }
}

TEST(RecordDialog, TypedSizesAreWidthByHeight) {
    EXPECT_EQ(typedSize(QStringLiteral("1280x720")), QSize(1280, 720));
    // Blanks around the numbers and the multiplication sign in place of x are accepted; a zero
    // side, a word between the numbers or a missing height gives no size.
    EXPECT_EQ(typedSize(QStringLiteral(" 801 \u00D7 601 ")), QSize(801, 601));
    EXPECT_EQ(typedSize(QStringLiteral("0x720")), std::nullopt);
    EXPECT_EQ(typedSize(QStringLiteral("1280 by 720")), std::nullopt);
    EXPECT_EQ(typedSize(QStringLiteral("1280x")), std::nullopt);
}

// In the batch the message goes to standard error, the status is 1 and the
// run's line and report are left out, as for a results file that fails.
TEST_F(RecordAnimation, TheBatchSaysAFailedRecordingAndExitsWithOne) {
    const ScratchDir dir{"corvane-record-"};
    const std::filesystem::path full = dir.path() / "full.gif";
    std::filesystem::create_symlink("/dev/full", full);
    BatchSettings settings;
    settings.request = shortRun((dir.path() / "batch.txt").string());
    settings.record = plotRecordings({full.string(), 1});
    BatchState state;
    std::ostringstream lines;
    std::ostringstream messages;
    EXPECT_EQ(runBatch(settings, LocaleFormats(), lines, messages, state), kBatchFailed);
    // The same sentence the window puts in its warning box, here with the program's name in front
    // and a newline after.
    EXPECT_EQ(messages.str(), "corvane: The animation could not be written to \"" + full.string() +
                                  "\": No space left on device.\n");
    EXPECT_EQ(lines.str(), std::string(kBatchHeader));
    // The report's folder exists and is separate from the full device, so the missing file comes
    // from the failed recording and not from a bad path.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "batch.txt"));
}

}  // namespace
}  // namespace corvane::testing
