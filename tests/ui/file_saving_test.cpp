// Save as CSV and the pictures' Save never put a file in the place of a
// device, a FIFO or a folder, and every failure to write names the file and
// the reason.

#include "ui/file_saving.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "output/run_history.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/window_test.h"
#include "tests/support/without_dac_override.h"
#include "tests/ui/plot_picture.h"
#include "ui/history_window.h"
#include "ui/plot_pictures.h"
#include "ui/plot_widget.h"

namespace corvane {
namespace {

QByteArray path8(const QString& path) { return QFile::encodeName(path); }

struct stat statOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path8(path).constData(), &info), 0) << path.toStdString();
    return info;
}

// What each save writes, with the word its messages use for it.
struct Writer {
    const char* name;
    const char* what;
    std::function<std::optional<QString>(const QString&)> write;
};

class FileSaving : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        for (int generation = 1; generation <= 50; ++generation) {
            const double scores[] = {1.0 / generation, 3.0 / generation};
            history_.record(generation, 0.5 / generation, 1, scores);
        }
        window_.resize(640, 400);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        window_.follow();
        plot_.resize(testing::kPictureWidgetSize);
        PlotWidgetSurface surface(plot_);
        testing::drawPicture(surface);
        writers_ = {
            {"history CSV", "history",
             [this](const QString& file) { return saveHistoryCsv(history_, file); }},
            {"history picture", "picture",
             [this](const QString& file) { return saveWidgetPicture(window_.chart(), file); }},
            {"plot picture", "picture",
             [this](const QString& file) { return savePlotPicture(plot_, file); }},
        };
    }

    QString path(const QString& name) const { return scratch_.filePath(name); }

    // A character device like a system one, in the scratch folder.
    bool makeNode(const QString& name, unsigned minor) {
        return ::mknod(path8(path(name)).constData(), S_IFCHR | 0666, makedev(1, minor)) == 0;
    }

    static QString message(const Writer& writer, const QString& file, const QString& reason) {
        return QStringLiteral("The %1 could not be written to \"%2\": %3.")
            .arg(QLatin1String(writer.what), file, reason);
    }

    QTemporaryDir scratch_;
    RunHistory history_;
    HistoryWindow window_{history_, '.'};
    PlotWidget plot_;
    std::vector<Writer> writers_;
};

// A copy of /dev/null, of /dev/full, a link to one, a link to nothing, a
// FIFO, a socket and a folder are each refused with the kind of thing that is there, and stay as
// they were: nothing is written into them or put in their place.
TEST_F(FileSaving, RefusesATargetThatIsNoRegularFileAndLeavesItAsItIs) {
    const bool nodes = makeNode(QStringLiteral("null"), 3) && makeNode(QStringLiteral("full"), 7);
    const int nodeError = nodes ? 0 : errno;
    ASSERT_EQ(::mkfifo(path8(path(QStringLiteral("fifo"))).constData(), 0666), 0);
    ASSERT_TRUE(QDir(scratch_.path()).mkdir(QStringLiteral("folder")));
    ASSERT_TRUE(!nodes || ::symlink("full", path8(path(QStringLiteral("link"))).constData()) == 0);
    ASSERT_EQ(::symlink("nothing", path8(path(QStringLiteral("dangling"))).constData()), 0);
    const QString socketPath = path(QStringLiteral("socket"));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path8(socketPath).constData(), sizeof address.sun_path - 1);
    const bool socketMade =
        ::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;

    struct Target {
        const char* name;
        const char* reason;
        bool made;
    };
    const Target targets[] = {
        {"null", "Not a regular file but a character device", nodes},
        {"full", "Not a regular file but a character device", nodes},
        {"link", "Not a regular file but a character device", nodes},
        {"dangling", "Not a regular file but a dangling symbolic link", true},
        {"fifo", "Not a regular file but a FIFO", true},
        {"socket", "Not a regular file but a socket", socketMade},
        {"folder", "Not a regular file but a folder", true},
    };
    int checked = 0;
    for (const Target& target : targets) {
        if (!target.made) {
            continue;
        }
        const QString file = path(QLatin1String(target.name));
        const struct stat before = statOf(file);
        for (const Writer& writer : writers_) {
            SCOPED_TRACE(std::string(writer.name) + " to " + target.name);
            EXPECT_EQ(writer.write(file),
                      std::optional(message(writer, file, QLatin1String(target.reason))));
            const struct stat after = statOf(file);
            EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_rdev, before.st_rdev);
            ++checked;
        }
    }
    ::close(socketFd);
    // Nothing left beside them either.
    QStringList left =
        QDir(scratch_.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    QStringList made;
    for (const Target& target : targets) {
        if (target.made) {
            made.push_back(QLatin1String(target.name));
        }
    }
    made.sort();
    EXPECT_EQ(left, made);
    if (!nodes) {
        GTEST_SKIP() << "no device node can be made here (" << std::strerror(nodeError)
                     << "); the FIFO, socket and folder were checked (" << checked << " saves)";
    }
}

// A write that stops part way, as on a full disk (a file-size limit here,
// EFBIG as ENOSPC would be), is named with its reason; a file that was
// there keeps what it held, whether the save goes through a new file or
// writes in place in a folder that takes no new file.
TEST_F(FileSaving, AWriteThatFailsPartWayNamesTheFileAndTheReason) {
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    const QString inPlace = locked + QStringLiteral("/old.csv");
    {
        QFile old(inPlace);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ASSERT_EQ(::chmod(path8(locked).constData(), 0555), 0);
    const QString beside = path(QStringLiteral("old.csv"));
    {
        QFile old(beside);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const WithoutDacOverride asAnyone;
    const bool lockedBinds = WithoutDacOverride::modeBinds(asAnyone);
    for (const Writer& writer : writers_) {
        for (const QString& file : {beside, path(QStringLiteral("new.png")), inPlace}) {
            SCOPED_TRACE(std::string(writer.name) + " to " + file.toStdString());
            std::optional<QString> got;
            {
                const FileSizeLimit limit(16);
                ASSERT_TRUE(limit.active());
                got = writer.write(file);
            }
            if (file == inPlace && !lockedBinds) {
                // Root writes a new file beside it all the same.
                ASSERT_TRUE(got.has_value());
            } else {
                EXPECT_EQ(got,
                          std::optional(message(writer, file, QStringLiteral("File too large"))));
            }
            if (file != inPlace) {
                QFile old(file);
                EXPECT_EQ(old.open(QIODevice::ReadOnly) ? old.readAll() : QByteArray(),
                          file == beside ? QByteArray("old") : QByteArray());
            }
        }
    }
}

// Through the window: the box names the device and the reason.
class FileSavingWindow : public testing::WindowTest {};

TEST_F(FileSavingWindow, SaveAsCsvOfADeviceShowsTheRefusal) {
    QString node = scratchPath(QStringLiteral("full"));
    if (::mknod(path8(node).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
    }
    HistoryWindow& history = window().historyWindow();
    history.setAskSaveName(
        [&](QWidget&, const QString&, const QString&, const QString&) { return node; });
    history.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&history));
    const testing::ModalCloser closer;
    QTest::mouseClick(history.findChild<QPushButton*>(QStringLiteral("cmdSaveCsv")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.seen().empty(); }, 5000));
    EXPECT_EQ(closer.seen().front().icon, QMessageBox::Warning);
    EXPECT_EQ(closer.seen().front().text,
              QStringLiteral("The history could not be written to \"%1\": Not a regular file "
                             "but a character device.")
                  .arg(node));
    EXPECT_TRUE(S_ISCHR(statOf(node).st_mode));
}

}  // namespace
}  // namespace corvane
