#pragma once

#include <condition_variable>
#include <cstddef>
#include <ios>
#include <mutex>
#include <streambuf>
#include <string>

namespace corvane {

// An output whose reader stalls once it has taken its first `room` bytes,
// as a pipe to `less` left on its first page: a write beyond them waits
// until release().
class StalledOutput final : public std::streambuf {
public:
    explicit StalledOutput(std::size_t room) : room_(room) {}

    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        reading_.notify_all();
    }
    std::string taken() const {
        const std::lock_guard lock(mutex_);
        return taken_;
    }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char one = traits_type::to_char_type(c);
        xsputn(&one, 1);
        return c;
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        std::unique_lock lock(mutex_);
        reading_.wait(lock, [&] {
            return released_ || taken_.size() + static_cast<std::size_t>(count) <= room_;
        });
        taken_.append(text, static_cast<std::size_t>(count));
        return count;
    }

private:
    std::size_t room_;
    mutable std::mutex mutex_;
    std::condition_variable reading_;
    bool released_ = false;
    std::string taken_;
};

}  // namespace corvane
