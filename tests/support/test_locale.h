#pragma once

#include <clocale>
#include <string>

namespace corvane {

// A locale the tests switch to, by name and the source localedef builds it
// from. scripts/dev.sh test compiles each one the machine lacks.
struct LocaleName {
    const char* name;
    const char* source;
};

// Writes numbers with a comma.
inline constexpr LocaleName kCommaLocale{"de_DE.UTF-8", "de_DE"};
// Writes numbers with U+066B, the Arabic decimal separator: two bytes in
// UTF-8, which a one-byte separator cannot hold.
inline constexpr LocaleName kTwoByteSeparatorLocale{"ps_AF.UTF-8", "ps_AF"};

// The C library's locale switched to a real one while this lives, and the
// old one put back after.
class TestLocale {
public:
    explicit TestLocale(LocaleName locale)
        : locale_(locale), saved_(std::setlocale(LC_ALL, nullptr)) {
        active_ = std::setlocale(LC_ALL, locale.name) != nullptr;
    }
    ~TestLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    TestLocale(const TestLocale&) = delete;
    TestLocale& operator=(const TestLocale&) = delete;

    bool active() const { return active_; }

    // Why it is not, and how to mend it.
    std::string missing() const {
        return std::string("no ") + locale_.name + " locale: scripts/dev.sh test compiles it " +
               "(localedef -i " + locale_.source + " -f UTF-8 " + locale_.name + ")";
    }

private:
    LocaleName locale_;
    std::string saved_;
    bool active_ = false;
};

}  // namespace corvane
