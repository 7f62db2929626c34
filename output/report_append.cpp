#include "output/report_append.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "output/take_back.h"
#include "output/write_all.h"
#include "output/write_failure.h"

namespace corvane {

namespace {

constexpr std::chrono::milliseconds kWaitSlice{50};

std::string failureMessage(const std::string& fileName, std::string_view reason) {
    return writeFailure("the report", fileName, reason);
}

std::string failureMessage(const std::string& fileName, int error, std::string_view note = {}) {
    return failureMessage(fileName, std::string(std::strerror(error)) + std::string(note));
}

// A file is opened without blocking, so that a named pipe without a reader
// cannot hang the caller; a regular file is then written as any disk is.
bool makeWritesBlock(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Flushes a regular file to the device so that a late failure (a full disk
// discovered at write-back) is still seen while the report can be taken back.
bool flush(int fd) {
    while (::fsync(fd) != 0) {
        if (errno == EINTR) {
            continue;
        }
        // Some file systems cannot sync; the data was still written.
        return errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
    }
    return true;
}

// What a report needs before it so that it starts a line of its own: a
// report cut by a writer that died leaves the file's last line unended.
std::string_view lineStartAfter(int fd, off_t size) {
    if (size <= 0) {
        return {};
    }
    // The descriptor is write-only; the same file opened again to read its
    // last byte. A file we may not read is taken as ended.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int reader = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (reader < 0) {
        return {};
    }
    char last = '\n';
    const bool read = ::pread(reader, &last, 1, size - 1) == 1;
    ::close(reader);
    if (!read || last == '\n') {
        return {};
    }
    return last == '\r' ? "\n" : "\r\n";
}

}  // namespace

std::variant<ReportAppend, std::string> ReportAppend::open(
    const std::string& fileName, const std::function<std::string()>& text) {
    const int fd = ::open(fileName.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        return failureMessage(fileName, errno);
    }
    struct stat before {};
    const bool regular = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    if (regular && !makeWritesBlock(fd)) {
        const int error = errno;
        ::close(fd);
        return failureMessage(fileName, error);
    }
    ReportAppend append(fd, fileName, regular);
    append.begin(text);
    return append;
}

ReportAppend::ReportAppend(int fd, std::string fileName, bool regular)
    : fd_(fd), fileName_(std::move(fileName)), regular_(regular) {}

void ReportAppend::begin(const std::function<std::string()>& text) {
    written_ = 0;
    ending_ = Ending::none;
    error_ = 0;
    note_.clear();
    struct stat now {};
    sizeBefore_ = regular_ && ::fstat(fd_, &now) == 0 ? now.st_size : 0;
    report_ = regular_ ? std::string(lineStartAfter(fd_, sizeBefore_)) : std::string();
    report_ += text();
}

void ReportAppend::next(const std::function<std::string()>& text) { begin(text); }

// The source is left with -1, which its destructor skips; otherwise the descriptor would be closed
// twice, the second time perhaps under another file's number.
ReportAppend::ReportAppend(ReportAppend&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      fileName_(std::move(other.fileName_)),
      regular_(other.regular_),
      sizeBefore_(other.sizeBefore_),
      report_(std::move(other.report_)),
      written_(other.written_),
      ending_(other.ending_),
      error_(other.error_),
      note_(std::move(other.note_)) {}

ReportAppend::~ReportAppend() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool ReportAppend::writeAtOnce() {
    if (ending_ != Ending::none) {
        return true;
    }
    if (regular_) {
        writeRegular();
        return true;
    }
    return writeWhatIsTaken();
}

// The end is recorded as written only after the flush succeeds. On failure takeBack receives the
// size at opening and the bytes that went in, and its outcome becomes the note appended to the
// error text.
void ReportAppend::writeRegular() {
    error_ = writeAll(fd_, report_, written_);
    if (error_ == 0 && !flush(fd_)) {
        error_ = errno;
    }
    if (error_ == 0) {
        ending_ = Ending::written;
        return;
    }
    ending_ = Ending::failed;
    note_ = takeBackNote(takeBack(fd_, sizeBefore_, written_));
}

// Picks up at written_, so it can be called again after returning false, even from another thread
// once the object has been moved there. True means ending_ is set, whether by success or by
// failure.
bool ReportAppend::writeWhatIsTaken() {
    while (written_ < report_.size()) {
        const ssize_t n = ::write(fd_, report_.data() + written_, report_.size() - written_);
        if (n > 0) {
            written_ += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        } else if (n == 0 || errno != EINTR) {
            // What went to a pipe or a device is gone; nothing to take back.
            error_ = n == 0 ? EIO : errno;
            ending_ = Ending::failed;
            return true;
        }
    }
    ending_ = Ending::written;
    return true;
}

// Patience runs from the last progress, not from the start: with 3000 ms, a reader that takes
// bytes after 2900 ms has until about 5900 ms. Each round tries a write before looking at the
// clock, so even zero patience gets one attempt.
void ReportAppend::waitForReader(const ReaderWait& wait) {
    using Clock = std::chrono::steady_clock;
    std::size_t taken = written_;
    Clock::time_point deadline = Clock::now() + wait.patience;
    while (!writeWhatIsTaken()) {
        const Clock::time_point now = Clock::now();
        if (written_ != taken) {
            taken = written_;
            deadline = now + wait.patience;
        }
        // Tested before the deadline, so a write that is both told to give up and out of time ends
        // as givenUp.
        if (wait.giveUp != nullptr && wait.giveUp->load(std::memory_order_relaxed)) {
            ending_ = Ending::givenUp;
            return;
        }
        if (now >= deadline) {
            ending_ = Ending::stalled;
            return;
        }
        // Rounded up because a remainder of 0.4 ms cut to 0 would make poll return at once and the
        // loop spin. The 50 ms cap bounds how long a change of giveUp goes unnoticed.
        const auto slice =
            std::min(std::chrono::ceil<std::chrono::milliseconds>(deadline - now), kWaitSlice);
        pollfd writable{fd_, POLLOUT, 0};
        if (::poll(&writable, 1, static_cast<int>(slice.count())) < 0 && errno != EINTR) {
            error_ = errno;
            ending_ = Ending::failed;
            return;
        }
    }
}

std::optional<std::string> ReportAppend::finish(const ReaderWait& wait) {
    std::optional<std::string> failure = complete(wait);
    std::optional<std::string> closing = close();
    return failure ? std::move(failure) : std::move(closing);
}

std::optional<std::string> ReportAppend::complete(const ReaderWait& wait) {
    if (ending_ == Ending::none) {
        if (regular_) {
            writeRegular();
        } else {
            waitForReader(wait);
        }
    }
    if (ending_ != Ending::written) {
        return message();
    }
    return std::nullopt;
}

std::optional<std::string> ReportAppend::close() {
    if (fd_ < 0) {
        return std::nullopt;
    }
    // No retry on EINTR: Linux has released the descriptor either way.
    if (::close(std::exchange(fd_, -1)) != 0) {
        return failureMessage(fileName_, errno);
    }
    return std::nullopt;
}

std::string ReportAppend::message() const {
    switch (ending_) {
        case Ending::none:
        case Ending::written:
            break;
        case Ending::failed:
            return failureMessage(fileName_, error_, note_);
        case Ending::stalled:
            if (written_ == 0) {
                return failureMessage(fileName_,
                                      "the reader stopped taking data, so none of the report "
                                      "went in");
            }
            return failureMessage(
                fileName_, "the reader stopped taking data, so the report was cut after " +
                               std::to_string(written_) + " of " + std::to_string(report_.size()) +
                               " bytes");
        case Ending::givenUp:
            return failureMessage(fileName_,
                                  "the program ended before the reader had taken the whole report");
    }
    return {};
}

}  // namespace corvane
