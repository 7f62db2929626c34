#pragma once

#include <cstddef>
#include <string_view>

namespace corvane {

// The length of the well-formed UTF-8 sequence that starts text[at], or 0
// where none does: a stray continuation byte, an overlong form, a
// surrogate, a code point past U+10FFFF or a sequence cut short. The
// window's text holds only what these sequences encode; any other byte
// would become U+FFFD in it.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

// Whether all of text is well-formed UTF-8.
bool isUtf8(std::string_view text);

}  // namespace corvane
