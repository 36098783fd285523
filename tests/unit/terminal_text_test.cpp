// An argument shown on a terminal: every control character, seven-bit or
// eight-bit, raw or in UTF-8, becomes '?', and printable text in any
// encoding stays as it is.
#include <string>

#include <gtest/gtest.h>

#include "app/linux/terminal_text.h"

namespace {

std::string Shown(const std::string &text) {
  std::string shown(text.size() + 1, 'x');
  shown.resize(TerminalSafeText(text.data(), text.size(), shown.data()));
  return shown;
}

TEST(TerminalSafeText, ControlCharactersAreReplacedAndTheRestKept) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"--bogus", "--bogus"},
      {"", ""},
      // C0 controls and DEL.
      {"--\x1b[2J", "--?[2J"},
      {std::string("a\0b", 3), "a?b"},
      {"\t\r\n\x7f", "????"},
      // C1 controls in UTF-8: CSI, OSC and ST, the first and the last.
      {"\xc2\x9b"
       "2J",
       "?2J"},
      {"--\xc2\x9d"
       "0;x\xc2\x9c",
       "--?0;x?"},
      {"\xc2\x80\xc2\x9f", "??"},
      // C1 controls as raw bytes, alone or where UTF-8 breaks off.
      {"\x9b"
       "2J",
       "?2J"},
      {"\x80\x9f", "??"},
      {"\xe2\x9b"
       "x",
       "\xe2?x"},
      {"\xc2", "\xc2"},
      {"\xc3\x28\x9b", "\xc3(?"},
      // Encodings that are not UTF-8 of a C1 control: overlong, surrogate.
      {"\xe0\x82\x9b", "\xe0??"},
      {"\xed\xa0\x80", "\xed\xa0?"},
      // Printable characters whose UTF-8 holds bytes from 0x80 to 0x9F.
      {"\xc2\xa0\xc2\xbf", "\xc2\xa0\xc2\xbf"},
      {"\xe2\x82\xac\xe4\xb8\xad", "\xe2\x82\xac\xe4\xb8\xad"},
      {"\xf0\x9f\x8e\xa8", "\xf0\x9f\x8e\xa8"},
      // Latin-1 letters, not UTF-8: kept.
      {"caf\xe9", "caf\xe9"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Shown(c.text), c.shown) << testing::PrintToString(c.text);
  }
}

} // namespace
