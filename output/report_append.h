#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace corvane {

// How long a pipe, a socket or a device may take nothing of a report
// before its write is given up: a reader that holds its end open and has
// stopped reading would otherwise hold the writer for as long as it stays.
inline constexpr std::chrono::milliseconds kReaderPatience{3000};

// What a write to anything but a regular file waits for.
struct ReaderWait {
    // Counted afresh whenever the reader takes some of the report.
    std::chrono::milliseconds patience = kReaderPatience;
    // Looked at between waits of at most 50 ms: true gives the write up.
    const std::atomic<bool>* giveUp = nullptr;
};

// One append of a report to a results file, from its open to its close. A
// regular file is written as a disk is, waited for, and a failed write is
// taken back; a pipe, a socket or a device is written without blocking and
// waited for only while its reader keeps taking data, since whatever its
// reader does not take is gone either way.
class ReportAppend {
public:
    // Opens fileName for appending, without waiting for a named pipe's
    // reader, and makes the report with text() once it is open: the time
    // stamp is the moment of writing. A regular file whose last line was
    // cut (a writer killed halfway) gets the report on a line of its own.
    // The message for the user when the file cannot be opened.
    static std::variant<ReportAppend, std::string> open(const std::string& fileName,
                                                        const std::function<std::string()>& text);

    ReportAppend(ReportAppend&& other) noexcept;
    ReportAppend& operator=(ReportAppend&&) = delete;
    ReportAppend(const ReportAppend&) = delete;
    ReportAppend& operator=(const ReportAppend&) = delete;
    ~ReportAppend();

    bool regular() const { return regular_; }
    // Writes what goes in at once: to a regular file the whole report, to
    // anything else what its reader takes now. True when the write is over,
    // so that finish() will not wait.
    bool writeAtOnce();
    // Ends the write, waiting for a reader as wait says, and closes the
    // file; the message for the user, naming the file, when the report did
    // not go in whole.
    std::optional<std::string> finish(const ReaderWait& wait = {});
    // As finish, but the file stays open for next(): a named pipe's reader
    // then sees one writer from the first report to the last.
    std::optional<std::string> complete(const ReaderWait& wait = {});
    // The next report on the file still open, made as open() makes it.
    void next(const std::function<std::string()>& text);
    // Closes the file; the message when the system reports a failure only
    // then.
    std::optional<std::string> close();

private:
    enum class Ending { none, written, failed, stalled, givenUp };

    ReportAppend(int fd, std::string fileName, bool regular);

    // Takes the file's size and the report to write after it.
    void begin(const std::function<std::string()>& text);
    void writeRegular();
    // False while the reader takes no more without a wait.
    bool writeWhatIsTaken();
    void waitForReader(const ReaderWait& wait);
    std::string message() const;

    int fd_;
    std::string fileName_;
    bool regular_;
    off_t sizeBefore_ = 0;
    std::string report_;
    std::size_t written_ = 0;
    Ending ending_ = Ending::none;
    int error_ = 0;
    std::string note_;  // what became of a partial report in a regular file
};

}  // namespace corvane
