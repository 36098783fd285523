#include "linux_desktop/gbk_text.h"

#include <stdint.h>

namespace linux_desktop {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

// GBK's characters, made at build time from the C library's own GBK
// converter (make_gbk_table.cpp), so that nothing is loaded for them when the
// picker runs: first the bytes 0x80 to 0xFF alone, then the pairs by lead
// byte (0x81 to 0xFE) and trail byte (0x40 to 0xFE). Each entry is the code
// point, or 0 for bytes that make no character.
constexpr int kFirstLead = 0x81, kLastLead = 0xFE, kFirstTrail = 0x40, kLastTrail = 0xFE;
struct GbkTable {
  uint16_t one_byte[0x80];
  uint16_t two_byte[kLastLead - kFirstLead + 1][kLastTrail - kFirstTrail + 1];
};
const GbkTable kGbk = {
#include "gbk_table.inc"
};

void AppendUtf8(std::string &utf8, uint32_t code) {
  if (code < 0x80) {
    utf8 += static_cast<char>(code);
  } else if (code < 0x800) {
    utf8 += static_cast<char>(0xC0 | code >> 6);
    utf8 += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    utf8 += static_cast<char>(0xE0 | code >> 12);
    utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    utf8 += static_cast<char>(0x80 | (code & 0x3F));
  }
}

} // namespace

std::string GbkToUtf8(std::string_view gbk) {
  std::string utf8;
  utf8.reserve(gbk.size() + gbk.size() / 2);
  for (size_t i = 0; i < gbk.size();) {
    unsigned lead = static_cast<unsigned char>(gbk[i]);
    if (lead < 0x80) {
      utf8 += static_cast<char>(lead);
      ++i;
      continue;
    }
    if (lead >= kFirstLead && lead <= kLastLead && i + 1 < gbk.size()) {
      unsigned trail = static_cast<unsigned char>(gbk[i + 1]);
      uint16_t code =
          trail >= kFirstTrail && trail <= kLastTrail ? kGbk.two_byte[lead - kFirstLead][trail - kFirstTrail] : 0;
      if (code != 0) {
        AppendUtf8(utf8, code);
        i += 2;
        continue;
      }
    }
    if (uint16_t code = kGbk.one_byte[lead - 0x80]; code != 0) {
      AppendUtf8(utf8, code);
      ++i;
      continue;
    }
    // A byte that starts no GBK character here, or a lead byte cut off by
    // the end of the text: that one byte is replaced, and the next is read
    // afresh.
    utf8 += kReplacement;
    ++i;
  }
  return utf8;
}

} // namespace linux_desktop
