/*
 * Copies text for showing on a terminal, each control character replaced by one '?'.
 * TerminalSafeText walks the bytes, and for any byte from 0x80 asks Utf8Length whether a
 * well-formed character starts there, so that the character is kept or replaced whole.
 */
#include "app/linux/terminal_text.h"

namespace {

bool InRange(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// The length of the well-formed UTF-8 character of more than one byte at
// bytes (length bytes left), or 0.
size_t Utf8Length(const unsigned char *bytes, size_t length) {
  unsigned char lead = bytes[0];
  size_t size;
  unsigned char low = 0x80, high = 0xBF; // the range of the second byte
  if (InRange(lead, 0xC2, 0xDF)) {
    size = 2;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    size = 3;
    // E0 with a second byte below A0 would be overlong; ED above 9F would encode a surrogate.
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (InRange(lead, 0xF0, 0xF4)) {
    size = 4;
    // F0 below 90 would be overlong; F4 above 8F would pass U+10FFFF.
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (length < size || !InRange(bytes[1], low, high)) {
    return 0;
  }
  for (size_t i = 2; i < size; ++i) {
    if (!InRange(bytes[i], 0x80, 0xBF)) {
      return 0;
    }
  }
  return size;
}

} // namespace

size_t TerminalSafeText(const char *text, size_t length, char *shown) {
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text);
  size_t out = 0;
  size_t i = 0;
  while (i < length) {
    size_t size = bytes[i] >= 0x80 ? Utf8Length(bytes + i, length - i) : 0;
    // C2 80 to C2 9F are the C1 controls: two bytes become one '?', so shown is never longer than
    // text.
    if (size == 2 && bytes[i] == 0xC2 && bytes[i + 1] <= 0x9F) {
      shown[out++] = '?'; // U+0080 to U+009F
    } else if (size != 0) {
      for (size_t k = 0; k < size; ++k) {
        shown[out++] = text[i + k];
      }
    } else {
      unsigned char byte = bytes[i];
      // A lone 0x85 becomes '?', while a stray 0xC0 is kept as it is.
      bool control = byte < 0x20 || byte == 0x7F || InRange(byte, 0x80, 0x9F);
      shown[out++] = control ? '?' : text[i];
      size = 1;
    }
    i += size;
  }
  shown[out] = '\0';
  return out;
}
