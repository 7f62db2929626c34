#include "control/utf8_text.h"

namespace corvane {

namespace {

struct LeadByte {
    unsigned char low;
    unsigned char high;
    std::size_t length;
    // The bounds of the byte after it, which rule out the overlong forms,
    // the surrogates and what lies past U+10FFFF.
    unsigned char secondLow;
    unsigned char secondHigh;
};

// The table of well-formed sequences of the Unicode Standard (3.9, table 3-7).
constexpr LeadByte kLeadBytes[] = {
    {0x00, 0x7F, 1, 0x00, 0x00}, {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

bool within(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (const LeadByte& lead : kLeadBytes) {
        if (!within(byte(at), lead.low, lead.high)) {
            continue;
        }
        if (lead.length == 1) {
            return 1;
        }
        if (text.size() - at < lead.length ||
            !within(byte(at + 1), lead.secondLow, lead.secondHigh)) {
            return 0;
        }
        for (std::size_t i = 2; i < lead.length; ++i) {
            if (!within(byte(at + i), 0x80, 0xBF)) {
                return 0;
            }
        }
        return lead.length;
    }
    return 0;
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceLength(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

}  // namespace corvane
