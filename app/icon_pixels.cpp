// The icon: a 3 by 3 palette of rounded colour squares on a transparent
// ground, edges smoothed by coverage.
#include "app/icon_pixels.h"

#include "app/plain_maths.h"

namespace {

constexpr int kSquare = 12; // side of one swatch
constexpr int kGap = 3;     // between swatches
constexpr int kMargin = (kIconSize - 3 * kSquare - 2 * kGap) / 2;
constexpr float kRadius = 3.5f;

// Red, orange, yellow; green, teal, blue; indigo, violet, pink.
constexpr uint32_t kSwatchColours[9] = {
    0xE53935, 0xFB8C00, 0xFDD835, 0x43A047, 0x00ACC1, 0x1E88E5, 0x3949AB, 0x8E24AA, 0xD81B60,
};

// How much of the pixel whose centre is (x, y) lies inside the rounded square
// with its top left corner at (left, top): 0 to 1.
float Coverage(float x, float y, float left, float top) {
  float half = kSquare / 2.0f;
  float dx = fabsf(x - (left + half)) - (half - kRadius);
  float dy = fabsf(y - (top + half)) - (half - kRadius);
  float outside = Hypot(MaxOf(dx, 0.0f), MaxOf(dy, 0.0f)) + MinOf(MaxOf(dx, dy), 0.0f) - kRadius;
  return Clamp01(0.5f - outside);
}

} // namespace

void DrawProgramIcon(uint32_t *pixels) {
  // The swatches share one shape: how much of each pixel it covers is worked
  // out once, over the square and the pixel around it (beyond that nothing
  // is covered), and each swatch's colour is then given that coverage.
  constexpr int kPatch = kSquare + 2;
  uint32_t alpha[kPatch][kPatch];
  bool covered[kPatch][kPatch];
  for (int y = 0; y < kPatch; ++y) {
    for (int x = 0; x < kPatch; ++x) {
      float cover = Coverage(static_cast<float>(x - 1) + 0.5f, static_cast<float>(y - 1) + 0.5f, 0.0f, 0.0f);
      covered[y][x] = cover > 0;
      alpha[y][x] = covered[y][x] ? Rounded(cover * 255.0f) : 0;
    }
  }
  for (int i = 0; i < kIconSize * kIconSize; ++i) {
    pixels[i] = 0; // transparent
  }
  for (int i = 0; i < 9; ++i) {
    int left = kMargin + (i % 3) * (kSquare + kGap) - 1;
    int top = kMargin + (i / 3) * (kSquare + kGap) - 1;
    for (int y = 0; y < kPatch; ++y) {
      for (int x = 0; x < kPatch; ++x) {
        if (covered[y][x]) {
          pixels[(top + y) * kIconSize + left + x] = alpha[y][x] << 24 | kSwatchColours[i];
        }
      }
    }
  }
}
