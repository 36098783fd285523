// Packed colours: alpha in the top byte, then red, green and blue.
#pragma once

#include <cstdint>

#include "contract/contract_values.h"

namespace kv2d {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba &) const = default;
};

// The layout of contract/contract_values.h. Each channel is taken modulo 256
// first, so any argument gives a defined colour.
constexpr int32_t PackArgb(int32_t a, int32_t r, int32_t g, int32_t b) {
  uint32_t packed =
      (static_cast<uint32_t>(a) & 0xFFu) << kArgbAlphaShift | (static_cast<uint32_t>(r) & 0xFFu) << kArgbRedShift |
      (static_cast<uint32_t>(g) & 0xFFu) << kArgbGreenShift | (static_cast<uint32_t>(b) & 0xFFu) << kArgbBlueShift;
  return static_cast<int32_t>(packed);
}

constexpr int32_t AlphaOf(int32_t packed) {
  return static_cast<int32_t>((static_cast<uint32_t>(packed) >> kArgbAlphaShift) & 0xFFu);
}
constexpr int32_t RedOf(int32_t packed) {
  return static_cast<int32_t>((static_cast<uint32_t>(packed) >> kArgbRedShift) & 0xFFu);
}
constexpr int32_t GreenOf(int32_t packed) {
  return static_cast<int32_t>((static_cast<uint32_t>(packed) >> kArgbGreenShift) & 0xFFu);
}
constexpr int32_t BlueOf(int32_t packed) {
  return static_cast<int32_t>((static_cast<uint32_t>(packed) >> kArgbBlueShift) & 0xFFu);
}

constexpr Rgba Unpack(int32_t packed) {
  return {static_cast<uint8_t>(RedOf(packed)), static_cast<uint8_t>(GreenOf(packed)),
          static_cast<uint8_t>(BlueOf(packed)), static_cast<uint8_t>(AlphaOf(packed))};
}

} // namespace kv2d
