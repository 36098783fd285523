// The palette grid, the hover highlight and the pick.
#include <stdint.h>

#include "app/control_ids.h"
#include "app/engine_binding.h"
#include "contract/contract_values.h"
#include "each_frame/frame_cycle.h"
#include "each_frame/swatch_hit_list.h"

namespace {

// Lets a float pointer position that sits on an edge, off by rounding, still count as inside.
constexpr double kEdgeTolerance = 0.0000001;

// A white outline: four packings of opaque white, then the quad.
void DrawWhiteOutline(double left, double top, double right, double bottom, int32_t layer) {
  // Render_Draw2DQuad takes one colour per corner, so opaque white is packed four times.
  int32_t c1 = Tool_ARGB(255, 255, 255, 255);
  int32_t c2 = Tool_ARGB(255, 255, 255, 255);
  int32_t c3 = Tool_ARGB(255, 255, 255, 255);
  int32_t c4 = Tool_ARGB(255, 255, 255, 255);
  Render_Draw2DQuad(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                    static_cast<float>(bottom), c1, c2, c3, c4, 0, 0, 0, 0, 0, 0, layer);
}

// The closed rectangle of the swatch, edges included.
bool SwatchHolds(const SwatchRect &e, float x, float y) {
  // Edges count as inside, so a point on a shared edge such as x = 550 lies in the column 510 to
  // 550 and in the column 550 to 590.
  return static_cast<double>(x) - e.left >= -kEdgeTolerance && static_cast<double>(x) - e.right <= kEdgeTolerance &&
         static_cast<double>(y) - e.top >= -kEdgeTolerance && static_cast<double>(y) - e.bottom <= kEdgeTolerance;
}

} // namespace

void DrawGridAndPick(void) {
  SwatchRect hovered = {0, 0, 0, 0, 0};

  // Frames the preview square, which DrawPreviewAndPalette fills from 16 to 499, one pixel inside.
  DrawWhiteOutline(15.0, 15.0, 500.0, 500.0, 0);
  for (int i = 1; i <= 7; ++i) {
    for (int j = 1; j <= 7; ++j) {
      // Cell j of row i spans 40 pixels from x 510 and y 220; j = 7 gives 750 to 790, the
      // palette's right edge.
      DrawWhiteOutline((j - 1) * 40.0 + 510, (i - 1) * 40.0 + 220, (j - 1) * 40.0 + 550, (i - 1) * 40.0 + 260, 0);
    }
  }

  float x = 0.0f;
  float y = 0.0f;
  InputWin32_GetMousePos(&x, &y);

  int32_t count = SwatchCount();
  // The scan does not stop at the first hit, so a pointer on a shared edge highlights two or four
  // swatches, and a pick applies each in list order, the last one winning.
  for (int32_t index = 0; index < count; ++index) {
    if (!SwatchHolds(*SwatchAt(index), x, y)) {
      continue;
    }
    hovered = *SwatchAt(index);
    // Grows the hovered swatch by 20 pixels on each side: a 40-pixel swatch becomes an 80-pixel
    // square, drawn on layer 2 with its outline.
    double left = hovered.left - 20.0;
    double top = hovered.top - 20.0;
    double right = hovered.right + 20.0;
    double bottom = hovered.bottom + 20.0;
    Render_Draw2DQuad(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                      static_cast<float>(bottom), hovered.colour, hovered.colour, hovered.colour, hovered.colour, 0, 0,
                      0, 0, 0, 1, 2);
    DrawWhiteOutline(left, top, right, bottom, 2);

    // The scroll bars are set on every pass in which the state reads 1 while the pointer is over a
    // swatch.
    if (InputWin32_GetTheKeyState(kVkLeftButton) == 1) {
      // The colour is unpacked by the same engine that packed it this pass, so the layout of the
      // packed value does not matter here.
      int32_t red = Tool_GetR(hovered.colour);
      int32_t green = Tool_GetG(hovered.colour);
      int32_t blue = Tool_GetB(hovered.colour);
      // The preview reads these scroll bars at the start of DrawPreviewAndPalette, so it shows the
      // picked colour from the next pass on.
      GUI_SetGUIObjValue_Float(kScrollRed, kPropertyValue, static_cast<float>(red));
      GUI_SetGUIObjValue_Float(kScrollGreen, kPropertyValue, static_cast<float>(green));
      GUI_SetGUIObjValue_Float(kScrollBlue, kPropertyValue, static_cast<float>(blue));
    }
  }
}
