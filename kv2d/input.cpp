/*
 * Maps SDL keycodes and mouse buttons to virtual-key codes and keeps held, pressed and released
 * flags for each code. Press and Release set them from events, EndFrame clears the per-frame pair,
 * and ForgetKeys lets go of held keyboard keys only.
 */
#include "kv2d/input.h"

namespace kv2d {

int VirtualKeyOfKey(SDL_Keycode key) {
  // Letters, digits and F1 to F12 run in the same order in both codes, so the offset carries over:
  // SDLK_c gives kVkLetterA + 2.
  if (key >= SDLK_a && key <= SDLK_z) return kVkLetterA + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return kVkDigit0 + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return kVkF1 + (key - SDLK_F1);
  switch (key) {
  case SDLK_BACKSPACE: return kVkBackspace;
  case SDLK_TAB: return kVkTab;
  // Both Enter keys share one code, and so do the left and right sides of Shift, Control and Alt
  // below.
  case SDLK_RETURN:
  case SDLK_KP_ENTER: return kVkEnter;
  case SDLK_LSHIFT:
  case SDLK_RSHIFT: return kVkShift;
  case SDLK_LCTRL:
  case SDLK_RCTRL: return kVkControl;
  case SDLK_LALT:
  case SDLK_RALT: return kVkAlt;
  case SDLK_PAUSE: return kVkPause;
  case SDLK_ESCAPE: return kVkEscape;
  case SDLK_SPACE: return kVkSpace;
  case SDLK_PAGEUP: return kVkPageUp;
  case SDLK_PAGEDOWN: return kVkPageDown;
  case SDLK_END: return kVkEnd;
  case SDLK_HOME: return kVkHome;
  case SDLK_LEFT: return kVkLeft;
  case SDLK_UP: return kVkUp;
  case SDLK_RIGHT: return kVkRight;
  case SDLK_DOWN: return kVkDown;
  case SDLK_INSERT: return kVkInsert;
  case SDLK_DELETE: return kVkDelete;
  // 0 means no virtual key; Valid refuses it, so Press and Release ignore it.
  default: return 0;
  }
}

int VirtualKeyOfButton(uint8_t button) {
  switch (button) {
  case SDL_BUTTON_LEFT: return kVkLeftButton;
  case SDL_BUTTON_RIGHT: return kVkRightButton;
  case SDL_BUTTON_MIDDLE: return kVkMiddleButton;
  case SDL_BUTTON_X1: return kVkExtraButton1;
  case SDL_BUTTON_X2: return kVkExtraButton2;
  default: return 0;
  }
}

void Input::Press(int vk) {
  if (Valid(vk)) {
    held_[static_cast<size_t>(vk)] = true;
    pressed_[static_cast<size_t>(vk)] = true;
  }
}

void Input::Release(int vk) {
  if (Valid(vk)) {
    held_[static_cast<size_t>(vk)] = false;
    // pressed_ is left set, so a press and a release within one frame still count as down for that
    // frame.
    released_[static_cast<size_t>(vk)] = true;
  }
}

void Input::ForgetKeys() {
  for (int vk = 0; vk < kVkCount; ++vk) {
    bool mouse = vk == kVkLeftButton || vk == kVkRightButton || vk == kVkMiddleButton || vk == kVkExtraButton1 ||
                 vk == kVkExtraButton2;
    if (!mouse) held_[static_cast<size_t>(vk)] = false;
  }
}

} // namespace kv2d
