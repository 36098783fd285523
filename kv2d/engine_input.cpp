// The engine's input: SDL's events, taken in once a frame and translated
// into the pointer, the keys and the controls' own input.
#include <SDL.h>

#include "kv2d/engine.h"

namespace kv2d {

void Engine::ResyncPointer() {
  // A receiver that ran a modal loop of its own may have taken our window's
  // mouse events; SDL still knows where the mouse is.
  if (SDL_GetMouseFocus() != window_) {
    return;
  }
  int x = 0, y = 0;
  uint32_t buttons = SDL_GetMouseState(&x, &y);
  PointerAt(x, y);
  if (input_.Held(kVkLeftButton) && (buttons & SDL_BUTTON_LMASK) == 0) {
    input_.Release(kVkLeftButton);
    panel_.CancelPress();
  }
}

void Engine::PointerAt(int window_x, int window_y) {
  input_.x = static_cast<float>(window_x) / static_cast<float>(scale_);
  input_.y = static_cast<float>(window_y) / static_cast<float>(scale_);
  panel_.PointerMoved(input_.x, input_.y);
}

// The program sees the mouse once a frame: where it is and which buttons
// are down. When a press, a release and a move away all wait for one
// frame (the picker was busy, or the hand was quick), the frame would see
// only where the pointer ended, and the click would be lost. So the events
// of one frame stop before the pointer moves after a button changed, or a
// button changes a second time; the rest goes to the next frames, which
// run without waiting for more input.
//
//   taken so far                  next event        taken this frame?
//   no button change              move or button    yes
//   a button changed              move              no
//   button B changed              B again           no
//   button B changed              other button      yes
//   anything                      key, wheel, ...   yes
void Engine::TakeInEvents() {
  // A client that has just come is answered from a described frame, which
  // therefore runs before the pump takes in anything more (where a client's
  // questions arrive as the window's messages, they come with the pump).
  if (CarryOutRequests()) {
    return;
  }
  SDL_PumpEvents();
  uint32_t buttons_changed = 0;
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    if (event.type == SDL_MOUSEMOTION && buttons_changed != 0) {
      break;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
      uint8_t number = event.button.button;
      uint32_t button = number >= 1 && number <= 32 ? 1u << (number - 1) : 0u;
      if ((buttons_changed & button) != 0) {
        break;
      }
      buttons_changed |= button;
    }
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
      break;
    }
    HandleEvent(event);
  }
}

void Engine::HandleEvent(const SDL_Event &e) {
  frame_wanted_ = true;
  auto ours = [this](uint32_t id) { return id == window_id_; };
  switch (e.type) {
  case SDL_QUIT: quit_ = true; break;
  case SDL_WINDOWEVENT:
    if (!ours(e.window.windowID)) break;
    switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
    case SDL_WINDOWEVENT_EXPOSED: present_all_ = true; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The window gets a new surface, possibly at the old one's address:
      // either way it holds none of our picture.
      last_surface_ = nullptr;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST: input_.ForgetKeys(); break;
    case SDL_WINDOWEVENT_LEAVE:
      if (!input_.Held(kVkLeftButton)) {
        // Report where the mouse really is, outside the window.
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(window_, &wx, &wy);
        PointerAt(gx - wx, gy - wy);
      }
      break;
    default: break;
    }
    break;
  case SDL_MOUSEMOTION:
    if (ours(e.motion.windowID)) PointerAt(e.motion.x, e.motion.y);
    break;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP: {
    if (!ours(e.button.windowID)) break;
    PointerAt(e.button.x, e.button.y);
    int vk = VirtualKeyOfButton(e.button.button);
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    if (down) {
      input_.Press(vk);
    } else {
      input_.Release(vk);
    }
    if (vk == kVkLeftButton) {
      if (down) {
        panel_.PointerPressed(input_.x, input_.y);
      } else {
        panel_.PointerReleased(input_.x, input_.y);
      }
    }
    break;
  }
  case SDL_MOUSEWHEEL: {
    if (!ours(e.wheel.windowID)) break;
    float steps = static_cast<float>(e.wheel.y + e.wheel.x);
    if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
    panel_.Wheel(input_.x, input_.y, steps);
    break;
  }
  case SDL_KEYDOWN:
  case SDL_KEYUP: {
    // A key that reaches the window in the moment no window of the process
    // has the keyboard in SDL's eyes (a box has just closed, the window
    // manager has not yet given the window the focus back) names no window;
    // the boxes wait for their keys themselves, so it is this window's.
    if (e.key.windowID != 0 && !ours(e.key.windowID)) break;
    int vk = VirtualKeyOfKey(e.key.keysym.sym);
    if (e.type == SDL_KEYDOWN) {
      input_.Press(vk);
      KeyDown(vk, (e.key.keysym.mod & KMOD_SHIFT) != 0 || input_.Held(kVkShift), e.key.repeat != 0);
    } else {
      input_.Release(vk);
    }
    break;
  }
  default: break;
  }
}

void Engine::KeyDown(int vk, bool shift, bool repeat) {
  // Keys that move a focused scroll bar, and by how much; Home and End go to
  // the ends of its range.
  const float step = shift ? 10.0f : 1.0f;
  switch (vk) {
  case kVkEscape: quit_ = true; break;
  case kVkTab: panel_.MoveFocus(shift); break;
  case kVkSpace:
    if (!repeat) panel_.ClickFocused(); // one click a press, however long it is held
    break;
  case kVkLeft:
  case kVkDown: panel_.StepFocused(-step); break;
  case kVkRight:
  case kVkUp: panel_.StepFocused(step); break;
  case kVkPageDown: panel_.StepFocused(-10.0f); break;
  case kVkPageUp: panel_.StepFocused(10.0f); break;
  case kVkHome: panel_.MoveFocusedToEnd(false); break;
  case kVkEnd: panel_.MoveFocusedToEnd(true); break;
  default: break;
  }
}

void Engine::MousePosition(float *x, float *y) const {
  if (x != nullptr) *x = created() ? input_.x : 0.0f;
  if (y != nullptr) *y = created() ? input_.y : 0.0f;
}

} // namespace kv2d
