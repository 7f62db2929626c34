#include "output/system_formats.h"

#include <gtest/gtest.h>

#include <clocale>
#include <regex>
#include <string>

#include "tests/support/test_locale.h"

namespace corvane {
namespace {

// Pins the C library's locale for one test and puts the old one back.
class LocaleFormatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "C");
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(LocaleFormatsTest, WritesShortDateBlankTime) {
    const LocaleFormats formats;
    const std::string text = formats.dateTimeNow();
    // The C locale's %x and %X.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)"))) << text;
}

TEST_F(LocaleFormatsTest, TakesTheLocalesSeparator) {
    const LocaleFormats formats;
    EXPECT_EQ(formats.decimalSeparator(), '.');
    const TestLocale comma(kCommaLocale);
    ASSERT_TRUE(comma.active()) << comma.missing();
    EXPECT_EQ(formats.decimalSeparator(), ',');
    // And its date: day, month, four-digit year.
    const std::string text = formats.dateTimeNow();
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)"))) << text;
}

// One byte of a two-byte separator would be half a character in every
// label, message and report; the point stands in for it.
TEST_F(LocaleFormatsTest, LeavesThePointForASeparatorOfTwoBytes) {
    const TestLocale twoBytes(kTwoByteSeparatorLocale);
    ASSERT_TRUE(twoBytes.active()) << twoBytes.missing();
    ASSERT_STREQ(std::localeconv()->decimal_point, "\u066B");
    EXPECT_EQ(LocaleFormats().decimalSeparator(), '.');
}

}  // namespace
}  // namespace corvane
