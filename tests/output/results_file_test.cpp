/*
 * Exercises the writing of run reports: their exact text, appending them to files and FIFOs, and
 * the message returned when that fails. formatReport gives the expected text, appendReport writes
 * it to params.outFile and returns no value on success, and appendToFile is called directly where
 * a test needs its own patience. Tests in which a signal could kill the writer, or a write could
 * wait without end, run their body in a child process and compare the text it hands back. After a
 * failed write to a regular file they also read the file again, since earlier reports must
 * survive.
 */
#include "output/results_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/swarm_state.h"
#include "output/system_formats.h"
#include "output/take_back.h"
#include "output/write_signals.h"
#include "tests/support/child_process.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fixed_formats.h"
#include "tests/support/held_fifo.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/without_dac_override.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Particle 2 of 4 is the best; its current position is far from its
// personal best, so a report that prints the wrong one shows it.
struct ThreeDimensionalRun {
    ThreeDimensionalRun() {
        params.dimension = 3;
        params.gloLoc = 3;
        params.funType = 0;
        swarm.allocate(4, 3);
        swarm.gBest = 2;
        // Differs from gloLoc on purpose: the report's "Neighd. size" line is expected to show
        // gloLoc's 3, so printing nbrSize would fail.
        swarm.nbrSize = 2;
        swarm.pBestVal(2) = 0.5;
        const float best[] = {-2.5F, 0.125F, 3.0F};
        for (int d = 1; d <= 3; ++d) {
            // The swarm counts particles and dimensions from 1, the array from 0.
            swarm.pBest(2, d) = best[d - 1];
            swarm.pos(2, d) = 99.0F;
        }
    }
    SwarmParams params;
    Swarm swarm;
};

const char* const kThreeDimensionalReport =
    "Iter: 57       Best val: 0.5              24.12.2023 13:45:07\r\n"
    "Neighd. size (0=global): 3   Fnctn# 0      #Dims 3\r\n"
    "Dim. 1        Pos. -2.5\r\n"
    "Dim. 2        Pos. 0.125\r\n"
    "Dim. 3        Pos. 3\r\n";

// Replaces what the file held. Binary mode keeps CR and LF as given, and the temporary stream is
// closed at the end of the statement, so the bytes are in the file before the next line runs.
void writeAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The whole message is compared, so it also shows that nothing was added about a partial report
// left behind.
std::string failure(const std::string& name, int error) {
    return "The report could not be written to \"" + name + "\": " + std::strerror(error) + ".";
}

TEST(ResultsFile, FormatsThreeDimensionsInFiveLines) {
    const ThreeDimensionalRun run;
    const FixedFormats formats("24.12.2023 13:45:07", '.');
    EXPECT_EQ(formatReport(run.params, run.swarm, 57, formats), kThreeDimensionalReport);
}

TEST(ResultsFile, FormatsShafferInFourLinesWithTheSystemSeparator) {
    SwarmParams params;
    params.dimension = 2;
    params.gloLoc = 0;
    params.funType = 6;
    Swarm swarm;
    swarm.allocate(3, 2);
    swarm.gBest = 3;
    // Expected with fifteen digits after the separator, while the float coordinates below must
    // print in their short form: 0,0001 and not the longer digits the float has as a double, and
    // -1E+07 with an exponent.
    swarm.pBestVal(3) = 1.0 / 3.0;
    swarm.pBest(3, 1) = 0.0001F;
    swarm.pBest(3, 2) = -1e7F;
    // Zones are 14 characters wide. "Iter: 12345678" fills exactly one, so without the extra blank
    // the next field would follow in the second zone instead of the third.
    const FixedFormats formats("1/2/03 4:05", ',');
    // Fields that end exactly on a zone boundary still get a blank, so
    // the next one moves on a whole zone.
    EXPECT_EQ(formatReport(params, swarm, 12345678, formats),
              "Iter: 12345678               Best val: 0,333333333333333              "
              "1/2/03 4:05\r\n"
              "Neighd. size (0=global): 0   Fnctn# 6      #Dims 2\r\n"
              "Dim. 1        Pos. 0,0001\r\n"
              "Dim. 2        Pos. -1E+07\r\n");
}

class ResultsFileTest : public ::testing::Test {
protected:
    const fs::path& dir() const { return scratch_.path(); }

    // GoogleTest builds a new fixture object for each test, so a test may change the run without
    // affecting the others.
    ThreeDimensionalRun run;
    FixedFormats formats{"24.12.2023 13:45:07", '.'};

private:
    ScratchDir scratch_{"corvane-output-"};
};

TEST_F(ResultsFileTest, AppendsAfterEarlierReportsOlderFirst) {
    const fs::path file = dir() / "psoutfil.txt";
    run.params.outFile = file.string();
    writeAll(file, "earlier run\r\n");

    EXPECT_EQ(appendReport(run.params, run.swarm, 57, formats), std::nullopt);
    // The second report differs from the first in value, iteration and time, so a swapped order or
    // a report written twice shows in the comparison.
    run.swarm.pBestVal(2) = 0.25;
    const FixedFormats later("24.12.2023 13:46:00", '.');
    EXPECT_EQ(appendReport(run.params, run.swarm, 80, later), std::nullopt);

    EXPECT_EQ(readFile(file), "earlier run\r\n" + std::string(kThreeDimensionalReport) +
                                  formatReport(run.params, run.swarm, 80, later));
}

// A writer killed halfway leaves the file's last line unended; the next
// report starts on a line of its own, the torn one left as it was.
TEST_F(ResultsFileTest, AReportAfterATornOneStartsOnALineOfItsOwn) {
    // The middle member holds the bytes appendReport must add before the new report. It completes
    // the CR LF and no more: both bytes after a line cut inside, LF alone after a CR, nothing when
    // the file is empty or already ends in LF, with or without a CR before it.
    struct Row {
        const char* what;
        std::string before;
        std::string between;
    };
    const Row rows[] = {
        {"cut inside a line", "Iter: 57      Best val: 0.", "\r\n"},
        {"cut between CR and LF", "Dim. 1        Pos. -2.5\r", "\n"},
        {"ended", "Dim. 1        Pos. -2.5\r\n", ""},
        {"a line ended Unix-style", "a note\n", ""},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path file = dir() / "torn.txt";
        writeAll(file, row.before);
        run.params.outFile = file.string();
        EXPECT_EQ(appendReport(run.params, run.swarm, 57, formats), std::nullopt);
        EXPECT_EQ(readFile(file), row.before + row.between + std::string(kThreeDimensionalReport));
        fs::remove(file);
    }
}

TEST_F(ResultsFileTest, CreatesARelativeNameInTheWorkingDirectory) {
    const fs::path before = fs::current_path();
    fs::current_path(dir());
    run.params.outFile = "psoutfil.txt";
    const auto message = appendReport(run.params, run.swarm, 57, formats);
    // The working directory belongs to the whole process, so it is put back before the checks and
    // before the scratch directory goes away.
    fs::current_path(before);

    EXPECT_EQ(message, std::nullopt);
    EXPECT_EQ(readFile(dir() / "psoutfil.txt"), kThreeDimensionalReport);
}

TEST_F(ResultsFileTest, NamesTheFileAndReasonWhenItCannotBeOpened) {
    const fs::path folder = dir() / "reports";
    fs::create_directories(folder);
    // Lies inside the folder used as a report name below, to show that the failed open leaves the
    // folder's contents alone.
    const fs::path kept = folder / "earlier.txt";
    writeAll(kept, "earlier run\r\n");
    struct Case {
        const char* what;
        fs::path name;
        int error;
    };
    const Case cases[] = {
        {"a directory", folder, EISDIR},
        {"a missing folder", dir() / "missing" / "psoutfil.txt", ENOENT},
        {"an empty name", "", ENOENT},
    };
    for (const Case& c : cases) {
        // New for each case, so clockReads starts from zero. Reading the clock after the open
        // means a report that cannot be written asks for no time.
        FixedFormats counted("24.12.2023 13:45:07", '.');
        run.params.outFile = c.name.string();
        EXPECT_EQ(appendReport(run.params, run.swarm, 57, counted),
                  failure(c.name.string(), c.error))
            << c.what;
        EXPECT_EQ(counted.clockReads, 0) << c.what << ": the clock is read only once open";
    }
    EXPECT_EQ(readFile(kept), "earlier run\r\n");
    // A missing folder is reported, not created.
    EXPECT_FALSE(fs::exists(dir() / "missing"));
}

TEST_F(ResultsFileTest, NamesTheFileWhenWritingIsNotAllowed) {
    const fs::path file = dir() / "psoutfil.txt";
    writeAll(file, "earlier run\r\n");
    fs::permissions(file, fs::perms::owner_read);
    // A process holding CAP_DAC_OVERRIDE may write whatever the mode says, so a run as root would
    // open the file and miss EACCES. The object must stay in scope until appendReport has
    // returned.
    const WithoutDacOverride asAnyone;
    if (!WithoutDacOverride::modeBinds(asAnyone)) {
        GTEST_SKIP() << "root here cannot give up CAP_DAC_OVERRIDE, so the mode binds nothing";
    }
    run.params.outFile = file.string();
    EXPECT_EQ(appendReport(run.params, run.swarm, 57, formats), failure(file.string(), EACCES));
    EXPECT_EQ(readFile(file), "earlier run\r\n");
}

TEST_F(ResultsFileTest, NamesTheFileWhenTheDeviceIsFull) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    run.params.outFile = "/dev/full";
    // Opening /dev/full succeeds and writing to it gives ENOSPC, so this failure comes from the
    // write and not from the open, unlike the cases above.
    EXPECT_EQ(appendReport(run.params, run.swarm, 57, formats), failure("/dev/full", ENOSPC));
}

// A file-size limit just past the earlier content makes the write stop
// part way, the way a filling disk does.
TEST_F(ResultsFileTest, TakesBackAPartialReport) {
    const fs::path file = dir() / "psoutfil.txt";
    const std::string earlier = "earlier run\r\n";
    writeAll(file, earlier);
    run.params.outFile = file.string();

    std::optional<std::string> message;
    {
        // The earlier content is 13 bytes, so the limit is 23: ten bytes of the report fit and the
        // rest fails with EFBIG. The inner block ends the limit before the file is checked.
        const FileSizeLimit limit(earlier.size() + 10);
        if (!limit.active()) {
            GTEST_SKIP() << "file-size limit already below the test's";
        }
        message = appendReport(run.params, run.swarm, 57, formats);
    }

    EXPECT_EQ(message, failure(file.string(), EFBIG));
    EXPECT_EQ(readFile(file), earlier);
}

void append(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// Bytes past the old size are deleted only while they can be nobody's but
// the failed write's.
TEST_F(ResultsFileTest, TakesBackOnlyWhatTheFailedWriteAdded) {
    const std::string earlier = "earlier run\r\n";
    const std::string ours = "Iter: 57      ";
    const std::string theirs = "another program's line\r\n";
    struct Case {
        const char* what;
        std::string added;     // by the failed write
        std::string appended;  // by another program meanwhile
        int takeBackFlags;     // the descriptor the take-back works through
        TakeBack outcome;
        std::string left;
    };
    // The earlier text is 13 bytes and the report's part 14. A file of 27 bytes therefore holds
    // nothing else and may be cut back to 13; with the other program's 24 bytes it is 51 long and
    // must stay as it is. A descriptor opened O_RDONLY cannot truncate even for root, which brings
    // about the last outcome.
    const Case cases[] = {
        {"the report's part alone", ours, "", O_WRONLY | O_APPEND, TakeBack::takenBack, earlier},
        {"another program appended after it", ours, theirs, O_WRONLY | O_APPEND,
         TakeBack::othersWrote, earlier + ours + theirs},
        {"nothing of the report went in", "", theirs, O_WRONLY | O_APPEND, TakeBack::nothingAdded,
         earlier + theirs},
        {"a descriptor that cannot truncate", ours, "", O_RDONLY, TakeBack::failed, earlier + ours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir() / "psoutfil.txt";
        writeAll(file, earlier);
        append(file, c.added);
        append(file, c.appended);
        const int fd = ::open(file.c_str(), c.takeBackFlags | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // The size before the write and the count of bytes it added are both needed: the file's
        // present size alone cannot tell whose bytes the new ones are.
        EXPECT_EQ(takeBack(fd, static_cast<off_t>(earlier.size()), c.added.size()), c.outcome);
        ::close(fd);
        EXPECT_EQ(readFile(file), c.left);
    }
}

// One particle in the largest dimension, every coordinate printed in
// full: a report of 1.1 MB, many times what a pipe holds.
struct LargeRun {
    LargeRun() {
        params.dimension = 32766;
        params.funType = 0;
        swarm.allocate(1, 32766);
        swarm.gBest = 1;
        for (int d = 1; d <= 32766; ++d) {
            // Printed as -1.234567E+15, a coordinate makes a line of 34 bytes, and 32766 such
            // lines come to about 1.11 million bytes.
            swarm.pBest(1, d) = -1.234567e15F;
        }
    }
    SwarmParams params;
    Swarm swarm;
};

// Flattens a result to plain text, so that a child can hand it back and a success can be told from
// any failure message.
std::string messageText(const std::optional<std::string>& message) {
    return message.value_or("no message");
}

struct FifoDelivery {
    std::optional<std::string> message;
    std::string received;
};

// Appends a report to a FIFO whose reader takes at most `leaveAfter` bytes
// and then closes its end. The reader is slow: it starts only once the pipe
// is full or the writer has finished, so a writer that gives up on a full
// pipe shows it.
FifoDelivery deliverThroughFifo(const fs::path& fifo, std::size_t leaveAfter,
                                const std::function<std::optional<std::string>()>& append) {
    FifoDelivery delivery;
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
        // Matches none of the expected texts, so a FIFO that cannot be made fails the test instead
        // of leaving a thread waiting.
        delivery.message = "no FIFO";
        return delivery;
    }
    // Open first, so the writer's non-blocking open finds a reader.
    const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::atomic<bool> writerDone{false};
    std::thread reader([&] {
        const int capacity = ::fcntl(readEnd, F_GETPIPE_SZ);
        int queued = 0;
        // Waits until the pipe is full or the writer is done. The second condition ends the wait
        // for a report that fits in the pipe, a writer that failed early, or an ioctl that keeps
        // failing.
        while (!writerDone && (::ioctl(readEnd, FIONREAD, &queued) != 0 || queued < capacity)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::fcntl(readEnd, F_SETFL, 0);
        std::vector<char> buffer(65536);
        // O_NONBLOCK has been cleared by now, so read waits for data and returns 0 once the writer
        // has closed its end and the pipe is empty.
        while (delivery.received.size() < leaveAfter) {
            // Keeps the total from passing leaveAfter. With 70000, the first read asks for 65536
            // bytes, and if all of them come the next asks for 4464. The loop condition keeps the
            // subtraction above zero.
            const std::size_t want = std::min(buffer.size(), leaveAfter - delivery.received.size());
            const ssize_t n = ::read(readEnd, buffer.data(), want);
            if (n <= 0) {
                break;
            }
            delivery.received.append(buffer.data(), static_cast<std::size_t>(n));
        }
        ::close(readEnd);
    });
    delivery.message = append();
    // Must be set before the join: a reader still waiting for a full pipe would otherwise not
    // stop. After the join the received bytes can be read without a lock.
    writerDone = true;
    reader.join();
    return delivery;
}

// A pipe whose reader has gone and a file-size limit end a write part way;
// the program must then live on and say why, as for any failed write.
TEST_F(ResultsFileTest, AWriteCutShortByAPipeOrASizeLimitGivesItsMessage) {
    const fs::path file = dir() / "psoutfil.txt";
    const fs::path fifo = dir() / "fifo";
    const std::string earlier = "earlier run\r\n";
    writeAll(file, earlier);
    const LargeRun large;
    struct Case {
        const char* what;
        std::function<std::string()> body;
        std::string message;
    };
    const std::vector<Case> cases{
        {"a FIFO whose reader leaves mid-report",
         [&] {
             SwarmParams params = large.params;
             params.outFile = fifo.string();
             // The reader leaves after 70000 bytes of a report of 1.1 MB. What remains is more
             // than the pipe holds, so the writer is still writing when the read end closes and
             // gets EPIPE.
             return messageText(deliverThroughFifo(fifo, 70000, [&] {
                                    return appendReport(params, large.swarm, 1, formats);
                                }).message);
         },
         failure(fifo.string(), EPIPE)},
        {"a file-size limit just past the earlier reports",
         [&] {
             run.params.outFile = file.string();
             const FileSizeLimit limit(earlier.size() + 10);
             if (!limit.active()) {
                 return std::string("no file-size limit");
             }
             return messageText(appendReport(run.params, run.swarm, 57, formats));
         },
         failure(file.string(), EFBIG)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SIGPIPE and SIGXFSZ kill a process by default, so the write happens in a child.
        // ignoreWriteSignals has to run before the body; the write then fails with an errno that
        // becomes the message, and a signal of 0 shows that the child lived to return it.
        const ChildOutcome outcome = runInChild(
            [&] {
                ignoreWriteSignals();
                return c.body();
            },
            {SIGPIPE, SIGXFSZ});
        EXPECT_EQ(outcome.signal, 0) << strsignal(outcome.signal);
        EXPECT_EQ(outcome.output, c.message);
    }
    // Holds after both cases: the first writes to the FIFO alone, and the second must take back
    // the ten bytes that fitted under the limit.
    EXPECT_EQ(readFile(file), earlier);
}

// The open must not wait for a reader, but the writes must: a reader that
// takes its time still receives the whole report.
TEST_F(ResultsFileTest, AFifoWithALiveReaderReceivesALargeReportWhole) {
    const fs::path fifo = dir() / "fifo";
    LargeRun large;
    large.params.outFile = fifo.string();
    // The formats give a fixed time, so formatting the same run again inside appendReport yields
    // the same bytes and the two can be compared whole.
    const std::string report = formatReport(large.params, large.swarm, 1, formats);
    const std::string size = std::to_string(report.size());
    const ChildOutcome outcome = runInChild(
        [&] {
            const FifoDelivery delivery = deliverThroughFifo(
                fifo, std::numeric_limits<std::size_t>::max(),
                [&] { return appendReport(large.params, large.swarm, 1, formats); });
            // Names the count received as well as the verdict, so a failure tells a report cut
            // short from one with the right length but wrong bytes.
            return messageText(delivery.message) + "; received " +
                   std::to_string(delivery.received.size()) + " of " + size + " bytes" +
                   (delivery.received == report ? ", whole" : ", torn");
        },
        {SIGPIPE});
    EXPECT_EQ(outcome.signal, 0) << strsignal(outcome.signal);
    EXPECT_EQ(outcome.output, "no message; received " + size + " of " + size + " bytes, whole");
}

constexpr std::chrono::milliseconds kShortPatience{100};

// A reader that holds its end open and takes nothing would hold the writer
// for as long as it stays; the write gives up and says how much went in.
TEST_F(ResultsFileTest, AReaderThatTakesNothingIsGivenUpAndTheCutNamed) {
    const LargeRun large;
    const std::string report = formatReport(large.params, large.swarm, 1, formats);
    struct Case {
        const char* what;
        bool fullAlready;
        std::string cut;
    };
    const std::vector<Case> cases{
        {"a report larger than the pipe", false,
         "the report was cut after 65536 of " + std::to_string(report.size()) + " bytes"},
        {"a pipe already full", true, "none of the report went in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path fifo = dir() / "fifo";
        const ChildOutcome outcome = runInChild(
            [&] {
                HeldFifo held(fifo);
                // The expected text names 65536 bytes, which is what goes in before the pipe is
                // full, so a pipe of another capacity would make the comparison meaningless.
                if (!held.ready() || held.capacity() != 65536) {
                    return std::string("no FIFO of 64 KiB");
                }
                if (c.fullAlready) {
                    held.fill();
                }
                return messageText(appendToFile(fifo.string(), [&] { return std::string(report); },
                                                {.patience = kShortPatience}));
            },
            {SIGPIPE}, 10);
        // Both cases use the same path, so the FIFO must be gone before the next one is made.
        fs::remove(fifo);
        EXPECT_FALSE(outcome.timedOut()) << "the write waited for good";
        EXPECT_EQ(outcome.output, "The report could not be written to \"" + fifo.string() +
                                      "\": the reader stopped taking data, so " + c.cut + ".");
    }
}

// The patience counts from the reader's last take: a reader slower than
// the pipe, whose whole delivery takes many times the patience, still
// receives every byte in order.
TEST_F(ResultsFileTest, AReaderThatKeepsTakingReceivesTheWholeReport) {
    const fs::path fifo = dir() / "fifo";
    const LargeRun large;
    const std::string report = formatReport(large.params, large.swarm, 1, formats);
    const ChildOutcome outcome = runInChild(
        [&] {
            HeldFifo held(fifo);
            if (!held.ready()) {
                return std::string("no FIFO");
            }
            // At 8192 bytes every 2 ms, 1.1 MB takes about 136 reads, some 270 ms, which is past
            // the 200 ms asked for below. A faster reader or a smaller report could end too soon
            // to prove anything.
            held.readSlowly(8192, std::chrono::milliseconds(2));
            const auto start = std::chrono::steady_clock::now();
            const auto message = appendToFile(fifo.string(), [&] { return std::string(report); },
                                              {.patience = kShortPatience});
            const auto took = std::chrono::steady_clock::now() - start;
            const std::string received = held.received();
            // The time is part of the answer because a delivery within the patience would pass
            // even if the patience were counted from the start of the write.
            return messageText(message) + (received == report ? ", whole" : ", torn") +
                   (took > 2 * kShortPatience ? ", over many patiences" : ", too quick to show");
        },
        {SIGPIPE}, 20);
    EXPECT_FALSE(outcome.timedOut());
    EXPECT_EQ(outcome.output, "no message, whole, over many patiences");
}

// chattr +a: the file takes appends and refuses truncation. Needs
// CAP_LINUX_IMMUTABLE and a file system with the flag.
class AppendOnly {
public:
    // A descriptor open for reading is enough to change the flags, and it is kept so that the
    // destructor can undo the change.
    explicit AppendOnly(const fs::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
        active_ = fd_ >= 0 && setFlag(true);
    }
    // Clears the flag only if this object set it. An append-only file cannot be deleted, so
    // leaving the flag on would keep the scratch directory from being removed.
    ~AppendOnly() {
        if (active_) {
            setFlag(false);
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    AppendOnly(const AppendOnly&) = delete;
    AppendOnly& operator=(const AppendOnly&) = delete;

    bool active() const { return active_; }

private:
    // Reads the flags first and changes one bit, so the file's other flags stay as they were.
    bool setFlag(bool on) const {
        int flags = 0;
        if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) {
            return false;
        }
        flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
        return ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }

    int fd_;
    bool active_ = false;
};

TEST_F(ResultsFileTest, SaysSoWhenAPartialReportCannotBeTakenBack) {
    const fs::path file = dir() / "psoutfil.txt";
    const std::string earlier = "earlier run\r\n";
    writeAll(file, earlier);
    run.params.outFile = file.string();
    // Comes after writeAll, which truncates and would be refused on an append-only file. As a
    // local it is destroyed before the fixture's scratch directory, so the flag is off by then.
    const AppendOnly appendOnly(file);
    if (!appendOnly.active()) {
        GTEST_SKIP() << "cannot make a file append-only here";
    }
    constexpr std::size_t kTorn = 10;
    const ChildOutcome outcome = runInChild(
        [&] {
            ignoreWriteSignals();
            const FileSizeLimit limit(earlier.size() + kTorn);
            if (!limit.active()) {
                return std::string("no file-size limit");
            }
            return messageText(appendReport(run.params, run.swarm, 57, formats));
        },
        {SIGXFSZ});
    EXPECT_EQ(outcome.signal, 0) << strsignal(outcome.signal);
    EXPECT_EQ(outcome.output, "The report could not be written to \"" + file.string() +
                                  "\": File too large; the file now ends in a partial report.");
    // The 13 earlier bytes are followed by the report's first ten, "Iter: 57" and two blanks: the
    // limit let them in and the append-only flag kept them from being removed.
    EXPECT_EQ(readFile(file), earlier + std::string(kThreeDimensionalReport).substr(0, kTorn));
}

}  // namespace
}  // namespace corvane
