/*
 * Repairs UTF-8 and cuts it into characters for the accessibility bus. Decode checks one character
 * at a time. ValidUtf8 copies each valid character and replaces each bad byte on its own. The
 * counting functions take every byte that is not a continuation byte as the start of a character,
 * so their counts are right only for text that is already valid.
 */
#include "kv2d/linux/accessibility/utf8.h"

#include <algorithm>

namespace kv2d::platform::accessibility {
namespace {

// The length of the valid character at text[i], and its code point; 0 when
// none starts there.
size_t Decode(std::string_view text, size_t i, uint32_t *code) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  // Lead bytes C0 and C1 could start only overlong forms, and F5 and above only values past
  // U+10FFFF, so they are refused here.
  size_t length = lead < 0x80                    ? 1
                  : lead >= 0xC2 && lead <= 0xDF ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  // For a multibyte lead the mask keeps the payload bits: 5 bits for length 2, 4 for length 3, 3
  // for length 4.
  uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // The smallest code point for each length; a value below it is overlong, as E0 80 80 decoding to
  // 0 is.
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  // The mask catches the last two code points of every plane: U+FFFE, U+FFFF, U+1FFFE and so on.
  bool noncharacter = (value >= 0xFDD0 && value <= 0xFDEF) || (value & 0xFFFE) == 0xFFFE;
  if (value < kSmallest[length] || value > 0x10FFFF || surrogate || noncharacter) return 0;
  *code = value;
  return length;
}

bool Starts(unsigned char c) { return (c & 0xC0) != 0x80; }

// The byte where character `index` begins (the end for one past the last).
size_t ByteOfCharacter(std::string_view text, int64_t index) {
  if (index <= 0) return 0;
  // In "aéb" (bytes a, C3, A9, b), index 2 returns byte 3.
  int64_t seen = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (Starts(static_cast<unsigned char>(text[i])) && ++seen == index) return i;
  }
  return text.size();
}

} // namespace

std::string ValidUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t code = 0;
    size_t length = Decode(text, i, &code);
    if (length == 0) {
      valid += "\xEF\xBF\xBD";
      // Only one byte is skipped, so a valid character right after a stray byte is kept.
      ++i;
    } else {
      valid.append(text.substr(i, length));
      i += length;
    }
  }
  return valid;
}

int64_t CharacterCount(std::string_view text) {
  return std::count_if(text.begin(), text.end(), [](char c) { return Starts(static_cast<unsigned char>(c)); });
}

std::string Characters(std::string_view text, int64_t from, int64_t to) {
  int64_t count = CharacterCount(text);
  // For a text of 5 characters, from 3 to -1 gives characters 3 and 4, and from 7 to 2 clamps from
  // to 2 and gives an empty string.
  if (to < 0 || to > count) to = count;
  from = std::clamp<int64_t>(from, 0, to);
  size_t begin = ByteOfCharacter(text, from), end = ByteOfCharacter(text, to);
  return std::string(text.substr(begin, end - begin));
}

int32_t CodePointAt(std::string_view text, int64_t index) {
  if (index < 0) return 0;
  size_t at = ByteOfCharacter(text, index);
  uint32_t code = 0;
  // Past the end, or where no valid character starts, the result is 0, as for a NUL character.
  if (at >= text.size() || Decode(text, at, &code) == 0) return 0;
  return static_cast<int32_t>(code);
}

} // namespace kv2d::platform::accessibility
