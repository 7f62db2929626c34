/*
 * Appends to a table file through a raw descriptor, keeping enough about the latest write to undo
 * it. open() settles whether the file can be used and brings it to the start of a line; append()
 * then notes the size before each write and the bytes added, which withdrawLast() needs to cut out
 * that one append and no earlier one. close() is where late disk errors surface. Failures come
 * back as messages, worded by failure(). readSmallFile() stands apart and uses none of this state.
 */
#include "output/table_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "output/take_back.h"
#include "output/write_all.h"

namespace corvane {

namespace {

// The first bytes of the file, as many as want, fewer when it is shorter.
std::string firstBytes(int fd, std::size_t want) {
    // A failed read gives an empty string, which then matches no header but an empty one.
    std::string bytes(want, '\0');
    const ssize_t n = ::pread(fd, bytes.data(), want, 0);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

// An empty file, or a last byte that cannot be read, counts as ended, so a newline is added only
// when one is known to be missing.
bool endsInNewline(int fd, off_t size) {
    char last = '\n';
    return size == 0 || ::pread(fd, &last, 1, size - 1) != 1 || last == '\n';
}

}  // namespace

TableFile::TableFile(int fd, std::string path, std::string_view what)
    : fd_(fd), path_(std::move(path)), what_(what) {}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
TableFile::TableFile(TableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      what_(std::move(other.what_)),
      wasNew_(other.wasNew_),
      lastSizeBefore_(other.lastSizeBefore_),
      lastAdded_(other.lastAdded_) {}

TableFile& TableFile::operator=(TableFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        what_ = std::move(other.what_);
        wasNew_ = other.wasNew_;
        lastSizeBefore_ = other.lastSizeBefore_;
        lastAdded_ = other.lastAdded_;
    }
    return *this;
}

// Closes without syncing and reports nothing; a caller who needs to know that the data arrived
// calls close() first.
TableFile::~TableFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string TableFile::failure(std::string_view reason) const {
    return "cannot write the " + what_ + " '" + path_ + "': " + std::string(reason);
}

std::variant<TableFile, std::string> TableFile::open(const std::string& path, std::string_view what,
                                                     std::string_view header) {
    // Not waiting for a named pipe's reader that may never come.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    // Made before the check so that failure() can word the message; with -1 the destructor has
    // nothing to close.
    TableFile file(fd, path, what);
    if (fd < 0) {
        return file.failure(std::strerror(errno));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return file.failure(std::strerror(errno));
    }
    const bool regular = S_ISREG(status.st_mode);
    // A pipe or a device has no earlier content to compare, so it counts as new and gets the
    // header on each open.
    file.wasNew_ = !regular || status.st_size == 0;
    if (file.wasNew_) {
        if (auto fault = file.append(header)) {
            return std::move(*fault);
        }
        return file;
    }
    // Looked at through a descriptor of its own: the table's is write-only.
    const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that may be written but not read skips both checks and is appended to as it stands.
    if (reader >= 0) {
        const bool sameKind = firstBytes(reader, header.size()) == header;
        const bool whole = endsInNewline(reader, status.st_size);
        ::close(reader);
        if (!sameKind) {
            return file.failure("it holds something else: its first line is not '" +
                                std::string(header.substr(0, header.find('\n'))) + "'");
        }
        if (!whole) {
            if (auto fault = file.append("\n")) {
                return std::move(*fault);
            }
        }
    }
    return file;
}

std::optional<std::string> TableFile::append(std::string_view bytes) {
    struct stat status {};
    const bool regular = ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
    // Read afresh for each append, since another program may have made the file longer in between.
    lastSizeBefore_ = regular ? status.st_size : 0;
    lastAdded_ = 0;
    std::size_t written = 0;
    const int error = writeAll(fd_, bytes, written);
    if (error == 0) {
        lastAdded_ = regular ? written : 0;
        return std::nullopt;
    }
    // Copied at once, because calls made while taking back may overwrite strerror's buffer.
    std::string reason = std::strerror(error);
    if (regular) {
        reason += std::string(takeBackNote(takeBack(fd_, lastSizeBefore_, written)));
    }
    return failure(reason);
}

// The count is zeroed as it is used, so a second call has no bytes left to cut.
void TableFile::withdrawLast() { takeBack(fd_, lastSizeBefore_, std::exchange(lastAdded_, 0)); }

std::optional<std::string> TableFile::close() {
    if (fd_ < 0) {
        return std::nullopt;
    }
    // Given up before anything can fail, so neither a second close() nor the destructor closes the
    // same number again.
    const int fd = std::exchange(fd_, -1);
    // A device or a pipe takes no fsync; only a regular file's failure counts.
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const bool synced = !regular || ::fsync(fd) == 0;
    // Saved because ::close may change errno; when both calls fail, the sync's reason is the one
    // reported.
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        return failure(std::strerror(synced ? errno : syncError));
    }
    return std::nullopt;
}

// Has three outcomes: the text, an empty optional for a missing file, and a bare string with the
// reason. An existing empty file gives an optional holding an empty string, which differs from a
// missing one.
std::variant<std::optional<std::string>, std::string> readSmallFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) {
            return std::optional<std::string>();
        }
        return std::string(std::strerror(errno));
    }
    std::string text;
    std::array<char, 8192> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return std::string(std::strerror(error));
        }
        if (n == 0) {
            break;
        }
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    // The optional is spelled out because a bare std::string would select the variant's error
    // alternative.
    return std::optional<std::string>(std::move(text));
}

}  // namespace corvane
