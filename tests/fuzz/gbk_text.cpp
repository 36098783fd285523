// GBK to UTF-8: any bytes give valid UTF-8, never less than one character
// for a byte of ASCII.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "linux_desktop/gbk_text.h"

namespace {

// True when text is well-formed UTF-8 (no overlong form, no surrogate,
// nothing past U+10FFFF).
bool IsUtf8(const std::string &text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t more;
    uint32_t code;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3, code = c & 0x07;
    } else {
      return false;
    }
    if (i + more >= text.size()) {
      return false;
    }
    for (size_t k = 1; k <= more; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      code = (code << 6) | (next & 0x3F);
    }
    if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += more + 1;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view gbk(reinterpret_cast<const char *>(data), size);
  std::string utf8 = linux_desktop::GbkToUtf8(gbk);
  size_t ascii = 0;
  for (char c : gbk) {
    ascii += static_cast<unsigned char>(c) < 0x80;
  }
  if (!IsUtf8(utf8) || utf8.size() < ascii) {
    abort();
  }
  return 0;
}
