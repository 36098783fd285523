// Writes the table of GBK's characters (linux_desktop/gbk_text.cpp) to
// standard output, as the C library's own GBK converter reads them: a row for
// the bytes 0x80 to 0xFF alone, then a row per lead byte 0x81 to 0xFE with an
// entry per trail byte 0x40 to 0xFE; each entry the character's code point,
// or 0 where the bytes make no character. Run at
// build time, so that the program and the engine need no converter module
// when they run.
#include <iconv.h>
#include <stdint.h>
#include <stdio.h>

namespace {

// The one character that bytes make, or 0 when they make none, or not
// exactly one.
uint32_t Convert(iconv_t converter, char *bytes, size_t size) {
  unsigned char out[8] = {};
  char *in = bytes, *to = reinterpret_cast<char *>(out);
  size_t in_left = size, out_left = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &in_left, &to, &out_left) == static_cast<size_t>(-1) || in_left != 0 ||
      out_left != sizeof out - 4) {
    return 0;
  }
  return static_cast<uint32_t>(out[0]) | static_cast<uint32_t>(out[1]) << 8 | static_cast<uint32_t>(out[2]) << 16 |
         static_cast<uint32_t>(out[3]) << 24;
}

} // namespace

int main() {
  iconv_t converter = iconv_open("UTF-32LE", "GBK");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    perror("GBK converter");
    return 1;
  }
  printf("// Made by make_gbk_table at build time.\n");
  // Bytes of the upper half alone first: one row, 0x80 to 0xFF.
  printf("{");
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char one[1] = {static_cast<char>(byte)};
    uint32_t code = Convert(converter, one, 1);
    if (code > 0xFFFF) {
      fprintf(stderr, "GBK %02X is U+%X, beyond the table's 16 bits\n", byte, code);
      return 1;
    }
    printf("%u,", code);
  }
  printf("},\n{\n");
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    printf("{");
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      uint32_t code = Convert(converter, pair, 2);
      if (code > 0xFFFF) {
        fprintf(stderr, "GBK %02X%02X is U+%X, beyond the table's 16 bits\n", lead, trail, code);
        return 1;
      }
      printf("%u,", code);
    }
    printf("},\n");
  }
  printf("},\n");
  iconv_close(converter);
  return ferror(stdout) ? 1 : 0;
}
