/*
 * Builds a clipboard text from the current colour: it reads the three scroll bars, has the engine
 * pack them with full alpha, spells the packed word's four bytes lowest first as hex digits
 * through BytesToHexText, and hands the text to the clipboard. A message box then reports whether
 * the copy reached the clipboard. Only format 1 does anything.
 */
#include "copying/copy_colour.h"

#include <stdlib.h>
#include <string.h>

#include "app/control_ids.h"
#include "app/conversions.h"
#include "app/engine_binding.h"
#include "app/texts.h"
#include "app/window_system.h"
#include "contract/contract_values.h"

namespace {

// The one format acted on; any other returns before a scroll bar is read.
constexpr int32_t kFormatHexDigits = 1;
constexpr char kDigits[] = "0123456789ABCDEF";

} // namespace

char *BytesToHexText(const uint8_t *bytes, size_t count) {
  // Two digits per byte plus the terminator; a count of 0 gives an empty text.
  char *text = static_cast<char *>(AllocateOrStop(count * 2 + 1));
  for (size_t i = 0; i < count; ++i) {
    // The high nibble comes first: byte 0xA7 gives 'A' then '7'.
    text[2 * i] = kDigits[(bytes[i] >> 4) & 15];
    text[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  text[count * 2] = '\0';
  return text;
}

void CopyColourToClipboard(int32_t format) {
  if (format != kFormatHexDigits) {
    return;
  }
  int32_t red = TruncateToInt32(GUI_GetGUIObjFloatValue(kScrollRed, kPropertyValue));
  int32_t green = TruncateToInt32(GUI_GetGUIObjFloatValue(kScrollGreen, kPropertyValue));
  int32_t blue = TruncateToInt32(GUI_GetGUIObjFloatValue(kScrollBlue, kPropertyValue));
  // With our engine's layout (a<<24 | r<<16 | g<<8 | b), red 255, green 128, blue 0 packs to
  // 0xFFFF8000, which the loop below spells "0080FFFF".
  int32_t colour = Tool_ARGB(255, red, green, blue);

  uint32_t word = static_cast<uint32_t>(colour);
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<uint8_t>(word >> (8 * i)); // least significant first
  }
  char *text = BytesToHexText(bytes, sizeof bytes);
  bool copied = PutTextOnClipboard(text);
  // The text is released whether or not the clipboard took it.
  free(text);

  // A copy that did not reach the clipboard is said so, not confirmed.
  if (copied) {
    ShowMessageBox(kCopyDoneText, kCopyBoxTitle, kBoxIconInformation);
  } else {
    ShowMessageBox(kCopyFailedText, kCopyBoxTitle, kBoxIconError);
  }
}
