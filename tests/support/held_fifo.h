#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace corvane {

// A named pipe whose read end the test holds open, so that a writer's
// non-blocking open finds a reader; it reads nothing until told to.
class HeldFifo {
public:
    explicit HeldFifo(std::filesystem::path path) : path_(std::move(path)) {
        if (::mkfifo(path_.c_str(), 0600) == 0) {
            readEnd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        }
    }
    ~HeldFifo() {
        received();
        if (readEnd_ >= 0) {
            ::close(readEnd_);
        }
    }
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;

    bool ready() const { return readEnd_ >= 0; }
    std::string path() const { return path_.string(); }
    std::size_t capacity() const {
        const int size = ::fcntl(readEnd_, F_GETPIPE_SZ);
        return size > 0 ? static_cast<std::size_t>(size) : 0;
    }

    // The bytes in the pipe that nobody has read.
    std::size_t queued() const {
        int bytes = 0;
        return ::ioctl(readEnd_, FIONREAD, &bytes) == 0 ? static_cast<std::size_t>(bytes) : 0;
    }

    // Fills the pipe, so that a writer can put nothing in; the bytes put.
    std::size_t fill() {
        const int writeEnd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const std::vector<char> block(4096, 'x');
        std::size_t put = 0;
        ssize_t n = 0;
        while (writeEnd >= 0 && (n = ::write(writeEnd, block.data(), block.size())) > 0) {
            put += static_cast<std::size_t>(n);
        }
        if (writeEnd >= 0) {
            ::close(writeEnd);
        }
        filled_ = put;
        return put;
    }

    // From now on takes chunk bytes every pause on a thread of its own,
    // what fill() put first, until received() is asked for and no writer
    // holds its end any more.
    void readSlowly(std::size_t chunk, std::chrono::milliseconds pause) {
        reader_ = std::thread([this, chunk, pause] {
            ::fcntl(readEnd_, F_SETFL, 0);
            std::vector<char> buffer(chunk);
            for (;;) {
                const ssize_t n = ::read(readEnd_, buffer.data(), buffer.size());
                if (n > 0) {
                    text_.append(buffer.data(), static_cast<std::size_t>(n));
                    std::this_thread::sleep_for(pause);
                } else if (n == 0 && asked_) {
                    return;
                } else {
                    // No writer yet, or between two.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        });
    }

    // What the reader took, less what fill() put; waits for every writer
    // to close.
    std::string received() {
        asked_ = true;
        if (reader_.joinable()) {
            reader_.join();
        }
        return text_.size() >= filled_ ? text_.substr(filled_) : std::string();
    }

private:
    std::filesystem::path path_;
    int readEnd_ = -1;
    std::size_t filled_ = 0;
    std::atomic<bool> asked_{false};
    std::thread reader_;
    std::string text_;
};

}  // namespace corvane
