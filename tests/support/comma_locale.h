#pragma once

#include <clocale>
#include <string>

namespace corvane {

// The C library's locale switched to a real comma locale while this lives,
// and the old one put back after. scripts/dev.sh test compiles the locale
// where it is missing.
class CommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";
    static constexpr const char* kMissing =
        "no de_DE.UTF-8 locale: scripts/dev.sh test compiles it "
        "(localedef -i de_DE -f UTF-8 de_DE.UTF-8)";

    CommaLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
        active_ = std::setlocale(LC_ALL, kName) != nullptr;
    }
    ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

}  // namespace corvane
