// UTF-8 text as the accessibility bus carries it: every string put on the
// bus is valid UTF-8 (libdbus ends the process on any other), and texts are
// counted and cut in characters, as clients ask for them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv2d::platform::accessibility {

// The text with every byte that is not part of a valid UTF-8 character
// (and every surrogate, noncharacter or code point past U+10FFFF) replaced
// by U+FFFD.
std::string ValidUtf8(std::string_view text);

// Of valid UTF-8 text: its characters (code points), characters from..to
// (to < 0: the end; both clamped), the code point at a character (0 past
// the end).
int64_t CharacterCount(std::string_view text);
std::string Characters(std::string_view text, int64_t from, int64_t to);
int32_t CodePointAt(std::string_view text, int64_t index);

} // namespace kv2d::platform::accessibility
