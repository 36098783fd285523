/*
 * Holds the two per-frame callbacks and the readout drawing. OnFrame lets the engine take its key,
 * GUI and media events; OnRender clears the screen and draws, between BeginScene and EndScene, the
 * readouts, the controls, the preview and palette, then the grid and pick. DrawPreviewAndPalette
 * must run before DrawGridAndPick, because it rebuilds the swatch list that the hover and pick
 * test.
 */
#include "each_frame/frame_cycle.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/control_ids.h"
#include "app/conversions.h"
#include "app/engine_binding.h"
#include "app/texts.h"
#include "app/window_system.h"
#include "contract/contract_values.h"

namespace {

// One readout line: the scroll bar it shows, its leading text and the y it is drawn at.
struct Readout {
  int32_t scroll_bar;
  const char *prefix;
  int32_t y;
};

// Rows 55 pixels apart, in red, green, blue order.
constexpr Readout kReadouts[3] = {
    {kScrollRed, kReadoutRedPrefix, 30},
    {kScrollGreen, kReadoutGreenPrefix, 85},
    {kScrollBlue, kReadoutBluePrefix, 140},
};

// A new text: prefix, value in decimal, suffix.
char *BuildReadoutText(const char *prefix, int32_t value) {
  // Sixteen bytes hold any int32_t in decimal; the longest, -2147483648, takes 11 characters and
  // the terminator.
  char digits[16];
  snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
  size_t prefix_length = strlen(prefix);
  size_t digits_length = strlen(digits);
  char *text = static_cast<char *>(AllocateOrStop(prefix_length + digits_length + sizeof kReadoutSuffix));
  memcpy(text, prefix, prefix_length);
  memcpy(text + prefix_length, digits, digits_length);
  memcpy(text + prefix_length + digits_length, kReadoutSuffix, sizeof kReadoutSuffix);
  return text;
}

} // namespace

int32_t KV2D_CALL OnFrame(void) {
  InputWin32_KeyUp(kVkEnter); // nothing follows from Enter either way
  GUI_OnEven();
  Media_MediaOnEvent();
  return 1;
}

int32_t KV2D_CALL OnRender(void) {
  // Every channel, alpha included, is 0.
  int32_t background = Tool_ARGB(0, 0, 0, 0);
  Render_Clear(background);
  Render_BeginScene();
  DrawChannelReadouts();
  GUI_RenderAll();
  DrawPreviewAndPalette();
  DrawGridAndPick();
  Render_EndScene();
  return 1;
}

void DrawChannelReadouts(void) {
  int32_t values[3];
  for (int i = 0; i < 3; ++i) {
    // All three values are read before any text is drawn.
    values[i] = TruncateToInt32(GUI_GetGUIObjFloatValue(kReadouts[i].scroll_bar, kPropertyValue));
  }
  for (int i = 0; i < 3; ++i) {
    char *text = BuildReadoutText(kReadouts[i].prefix, values[i]);
    // Opaque yellow text at x 550, on the row's y.
    int32_t colour = Tool_ARGB(255, 255, 255, 0);
    Render_RenderFont(text, 550, kReadouts[i].y, colour, 1, kFontMain);
    free(text);
  }
}
