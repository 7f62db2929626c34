// Built into the window suite and into the scale suite, so the pictures
// are checked at one and at two device pixels a logical pixel.

#include "ui/plot_pictures.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "tests/support/window_test.h"
#include "tests/support/without_dac_override.h"
#include "tests/ui/plot_picture.h"
#include "ui/plot_widget.h"

namespace corvane {
namespace {

// The plot's inner area cut from a grab of the whole plot, frame and all.
QImage innerOfAGrab(PlotWidget& plot) {
    // The grab is measured in device pixels and contentsRect in logical ones, hence the scaling.
    // For the 20 x 14 test plot the inner area is 16 x 10 at (2, 2); at a ratio of 2 it is cut as
    // 32 x 20 at (4, 4).
    const QImage whole = plot.grab().toImage();
    const qreal ratio = whole.devicePixelRatio();
    const QRect inner(plot.contentsRect().topLeft() * ratio, plot.contentsRect().size() * ratio);
    // QImage compares images of different formats as unequal, so both sides of a comparison are
    // brought to RGB32.
    return whole.copy(inner).convertToFormat(QImage::Format_RGB32);
}

// Turns an image into rows of characters, top to bottom, in the layout pictureAt returns. A colour
// outside the four known ones becomes '?', which no expected picture has, so a blended or smoothed
// pixel makes the comparison fail.
std::vector<std::string> picturePixels(const QImage& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            row.push_back(testing::pictureChar(image.pixelColor(x, y)));
        }
        rows.push_back(row);
    }
    return rows;
}

// Gives each test a shown plot with the hand-checked dots already drawn, and a scratch folder for
// its files.
class PlotPictures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        plot_.resize(testing::kPictureWidgetSize);
        plot_.show();
        // A fatal failure here or above keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot_));
        // The surface is gone when SetUp returns, so the tests depend on the plot itself keeping
        // what was drawn.
        PlotWidgetSurface surface(plot_);
        testing::drawPicture(surface);
    }

    // The cast drops a fraction, so the pictures fit whole ratios only: 1.5 would count as 1.
    int ratio() const { return static_cast<int>(plot_.devicePixelRatioF()); }
    QString path(const QString& name) const { return scratch_.filePath(name); }

    QTemporaryDir scratch_;
    PlotWidget plot_;
};

TEST_F(PlotPictures, SavedPngIsTheGrabOfThePlotPixelForPixel) {
    const QString file = path(QStringLiteral("plot.png"));
    // An empty optional means the file was written; otherwise it holds the message for the user.
    ASSERT_EQ(savePlotPicture(plot_, file), std::nullopt);

    QImage saved(file, "PNG");
    ASSERT_FALSE(saved.isNull());
    saved = saved.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(saved.size(), plot_.contentsRect().size() * ratio());
    // Shows only that file and screen agree. The check by hand below also catches both being wrong
    // in the same way.
    EXPECT_EQ(saved, innerOfAGrab(plot_));
    // And the picture the dots make, by hand, at the screen's density.
    EXPECT_EQ(picturePixels(saved), testing::pictureAt(ratio()));
}

TEST_F(PlotPictures, CopyPutsThePlotsPixelsOnTheClipboard) {
    // Without this, an image left by an earlier copy could pass for the new one.
    QGuiApplication::clipboard()->clear();
    copyPlotPicture(plot_);
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), innerOfAGrab(plot_));
}

TEST_F(PlotPictures, AFileThatCannotBeWrittenGivesAMessageNamingItAndWhy) {
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    const QString kept = locked + QStringLiteral("/kept.png");
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    // The file is written before any mode is taken away. 0444 then stops writing to the file
    // itself, and 0555 stops new files in its folder, so kept.png can be neither replaced nor
    // overwritten.
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    // Root passes over mode bits by way of CAP_DAC_OVERRIDE, which would let the saves below
    // succeed. The object must live until they are done; where the modes still do not bind, the
    // test is skipped.
    const WithoutDacOverride asAnyone;
    if (!WithoutDacOverride::modeBinds(asAnyone)) {
        GTEST_SKIP() << "root without a way to drop CAP_DAC_OVERRIDE";
    }

    struct Row {
        QString file;
        QString reason;  // empty: Qt words it one way for root, another for others
    };
    const Row rows[] = {
        {locked + QStringLiteral("/plot.png"), QStringLiteral("Permission denied")},
        {path(QStringLiteral("missing/plot.png")), QStringLiteral("No such file or directory")},
        {kept, {}},
    };
    for (const Row& row : rows) {
        const std::optional<QString> message = savePlotPicture(plot_, row.file);
        // Fatal, because the message is dereferenced below.
        ASSERT_TRUE(message.has_value()) << row.file.toStdString();
        const QString start =
            QStringLiteral("The picture could not be written to \"%1\": ").arg(row.file);
        if (row.reason.isEmpty()) {
            // Asks for at least two characters after the opening, so a bare full stop with no
            // reason does not pass.
            EXPECT_TRUE(message->startsWith(start) && message->size() > start.size() + 1)
                << message->toStdString();
        } else {
            EXPECT_EQ(*message, start + row.reason + QLatin1Char('.'));
        }
    }
    // Nothing else changed: no new file in the folder, the old one as it was.
    EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("kept.png")});
    // Mode 0444 still allows reading, so the old content can be checked without changing the modes
    // back.
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept"));
}

TEST_F(PlotPictures, AFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    // As in a folder of a device's: no file can be made beside it, but the
    // file itself can be written.
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    const QString file = locked + QStringLiteral("/plot.png");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Writing to an existing file depends on the file's own mode, not on its folder's. The file
    // must therefore be there before the folder is locked, as it could not be made afterwards.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    const WithoutDacOverride asAnyone;
    if (!WithoutDacOverride::modeBinds(asAnyone)) {
        GTEST_SKIP() << "root without a way to drop CAP_DAC_OVERRIDE";
    }
    ASSERT_EQ(savePlotPicture(plot_, file), std::nullopt);
    // The old bytes were no picture, so a match with the grab means the new one was written in
    // full.
    EXPECT_EQ(QImage(file, "PNG").convertToFormat(QImage::Format_RGB32), innerOfAGrab(plot_));
}

TEST(PlotPictureName, IsTheFunctionAndGenerationInTheWorkingDirectory) {
    const std::pair<const char*, int> rows[] = {{"sphere", 339},
                                                {"rosenbrock", 1},
                                                {"rastrigin", 32767},
                                                {"griewank", 40},
                                                {"schaffer-f6", 2}};
    for (const auto& [function, generation] : rows) {
        // The expected path is built from the working directory at the time of the check. The row
        // sphere, 339 gives corvane-sphere-generation-339.png there.
        EXPECT_EQ(defaultPictureName(function, generation),
                  QDir::current().absoluteFilePath(QStringLiteral("corvane-%1-generation-%2.png")
                                                       .arg(QLatin1String(function))
                                                       .arg(generation)));
    }
}

// The window's own plot after a run, as the menu entries will save it.
class WindowPlotPicture : public testing::WindowTest {};

TEST_F(WindowPlotPicture, SavedPngIsTheGrabOfTheWindowsPlotAfterARun) {
    chooseFunction(2);
    focusAndType(Item::MaxIterText, QStringLiteral("30"));
    field(Item::OutFileText)->setText(resultsPath());
    // In place before the run starts, so that a message box cannot hold it up.
    const testing::ModalCloser closer;
    ASSERT_TRUE(runToTheEnd());

    auto* plot = get<PlotWidget>(Item::picSwarm1);
    const QString file = scratchPath(QStringLiteral("window.png"));
    ASSERT_EQ(savePlotPicture(*plot, file), std::nullopt);
    const QImage saved = QImage(file, "PNG").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(saved.size(), plot->contentsRect().size() * plot->devicePixelRatioF());
    // The run has ended by now, so the plot grabbed here should be the one just saved; a
    // generation drawn in between would make them differ.
    EXPECT_EQ(saved, innerOfAGrab(*plot));
}

}  // namespace
}  // namespace corvane
