// Keyboard and mouse state as the program asks for it: by virtual-key code
// (contract/contract_values.h), tracked from SDL events.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "contract/contract_values.h"

namespace kv2d {

// The virtual-key code of an SDL key or mouse button; 0 when it has none.
int VirtualKeyOfKey(SDL_Keycode key);
int VirtualKeyOfButton(uint8_t button);

class Input {
public:
  void Press(int vk);
  void Release(int vk);
  // Every keyboard key let go, without counting as released: the window
  // lost the keyboard and will not see the key-ups. Mouse buttons stay.
  void ForgetKeys();
  // Ends a frame: "pressed" and "released in this frame" start afresh.
  void EndFrame() {
    pressed_.fill(false);
    released_.fill(false);
  }

  bool Held(int vk) const { return Valid(vk) && held_[static_cast<size_t>(vk)]; }
  // Down now, or pressed at some point in this frame: a quick click whose
  // press and release both arrive between two frames still counts as down
  // for that frame.
  bool DownThisFrame(int vk) const { return Held(vk) || (Valid(vk) && pressed_[static_cast<size_t>(vk)]); }
  bool ReleasedThisFrame(int vk) const { return Valid(vk) && released_[static_cast<size_t>(vk)]; }

  // Pointer position in drawing pixels.
  float x = 0.0f, y = 0.0f;

private:
  static bool Valid(int vk) { return vk > 0 && vk < kVkCount; }
  std::array<bool, kVkCount> held_{};
  std::array<bool, kVkCount> pressed_{};
  std::array<bool, kVkCount> released_{};
};

} // namespace kv2d
