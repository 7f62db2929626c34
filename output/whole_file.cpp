#include "output/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "output/write_all.h"

namespace corvane {

namespace {

std::string reasonOf(int error) { return std::strerror(error); }

const char* kindOf(mode_t mode) {
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return S_ISDIR(mode) ? "a folder" : "something else";
}

std::string notRegular(mode_t mode) {
    return std::string("Not a regular file but ") + kindOf(mode);
}

// Closes on every way out.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // The error of the close, 0 when it went well.
    int close() {
        const int result = ::close(std::exchange(fd, -1));
        return result == 0 ? 0 : errno;
    }
};

// Written, flushed to the disk and closed: the first error of the three.
int writeAndClose(Descriptor& file, std::string_view bytes) {
    std::size_t written = 0;
    if (const int error = writeAll(file.fd, bytes, written)) {
        return error;
    }
    if (::fsync(file.fd) != 0 && errno != EINVAL && errno != EROFS) {
        return errno;
    }
    return file.close();
}

// The file a name stands for, its links followed; the name itself when
// there is no such file yet.
std::string resolved(const std::string& fileName) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(fileName.c_str(), nullptr),
                                                           &std::free);
    return real ? std::string(real.get()) : fileName;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string leafOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Beside {
    int fd = -1;
    std::string path;
    int error = 0;  // why none could be made
};

// A new file beside target, made with the mode a new file gets (the
// umask's part of 0666) or the old file's.
Beside makeBeside(const std::string& target, const struct stat* old) {
    Beside beside;
    const std::string stem = folderOf(target) + "/." + leafOf(target) + ".corvane-";
    constexpr int kTries = 100;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        beside.path = stem + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        beside.fd =
            ::open(beside.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (beside.fd >= 0) {
            if (old != nullptr) {
                // The old file's permissions; failing that, the usual ones.
                static_cast<void>(::fchmod(beside.fd, old->st_mode & 07777));
            }
            return beside;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    beside.error = errno;
    return beside;
}

// In a folder that takes no new file: into the file itself, which must be
// a regular file once opened (a FIFO does not hold the open up).
std::optional<std::string> writeInPlace(const std::string& target, std::string_view bytes) {
    Descriptor file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) {
        return reasonOf(errno);
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        return reasonOf(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return notRegular(info.st_mode);
    }
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::ftruncate(file.fd, 0) != 0) {
        return reasonOf(errno);
    }
    if (const int error = writeAndClose(file, bytes)) {
        return reasonOf(error);
    }
    return std::nullopt;
}

bool takesNoNewFile(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

std::optional<std::string> writeWholeFile(const std::string& fileName, std::string_view bytes) {
    const std::string target = resolved(fileName);
    // A link to nothing would be replaced by the new file.
    if (struct stat link{}; ::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        return std::string("Not a regular file but a dangling symbolic link");
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        return reasonOf(errno);
    }
    if (exists && !S_ISREG(old.st_mode)) {
        return notRegular(old.st_mode);
    }

    Beside beside = makeBeside(target, exists ? &old : nullptr);
    if (beside.fd < 0) {
        if (exists && takesNoNewFile(beside.error)) {
            return writeInPlace(target, bytes);
        }
        return reasonOf(beside.error);
    }
    Descriptor file(beside.fd);
    int error = writeAndClose(file, bytes);
    if (error == 0) {
        // Looked at again just before: what came in its place meanwhile
        // is not replaced either.
        struct stat now {};
        if (::stat(target.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
            ::unlink(beside.path.c_str());
            return notRegular(now.st_mode);
        }
        if (::rename(beside.path.c_str(), target.c_str()) == 0) {
            return std::nullopt;
        }
        error = errno;
    }
    ::unlink(beside.path.c_str());
    return reasonOf(error);
}

}  // namespace corvane
