#pragma once

#include <sys/resource.h>

#include <csignal>

namespace corvane {

// The process's file-size limit set to a number of bytes, and SIGXFSZ
// ignored, while this lives; both put back after. A write past the limit
// then stops part way with EFBIG, the way a disk that fills up does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        savedOk_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        if (!savedOk_) {
            return;
        }
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved_;
        tight.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
    }
    ~FileSizeLimit() {
        if (savedOk_) {
            ::setrlimit(RLIMIT_FSIZE, &saved_);
            std::signal(SIGXFSZ, oldHandler_);
        }
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the hard limit is already below the bytes asked for.
    bool active() const { return active_; }

private:
    rlimit saved_{};
    bool savedOk_ = false;
    void (*oldHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

}  // namespace corvane
