#pragma once

#include <cerrno>
#include <cstddef>
#include <ios>
#include <ostream>
#include <streambuf>
#include <string>

namespace corvane {

// An output that takes its first `room` bytes and refuses the rest as a
// full disk does, leaving ENOSPC in errno.
class FullOutput final : public std::streambuf {
public:
    explicit FullOutput(std::size_t room) : room_(room) {}

    const std::string& taken() const { return taken_; }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        if (taken_.size() >= room_) {
            errno = ENOSPC;
            return traits_type::eof();
        }
        taken_.push_back(traits_type::to_char_type(c));
        return c;
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        std::streamsize took = 0;
        while (took < count &&
               !traits_type::eq_int_type(overflow(traits_type::to_int_type(text[took])),
                                         traits_type::eof())) {
            ++took;
        }
        return took;
    }

private:
    std::size_t room_;
    std::string taken_;
};

}  // namespace corvane
