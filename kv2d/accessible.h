// What the engine tells assistive technology of its window, and what
// assistive technology asks of it: the same on every platform. The
// platform's side (platform::Accessibility) serves them to the desktop.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace kv2d {

// What assistive technology (a screen reader, a magnifier) is told of the
// window: after each frame, its controls and the texts drawn in it.
struct AccessibleNode {
  enum class Role : uint8_t { kButton, kScrollBar, kText };
  Role role = Role::kText;
  int32_t control = -1;                       // the control's id; -1 for a text drawn in the frame
  std::string name;                           // UTF-8: the button's text, the scroll bar's readout, the text itself
  SDL_Rect box{};                             // device pixels within the window
  double value = 0, minimum = 0, maximum = 0; // scroll bars
  bool focused = false;
};

// What assistive technology asks of a control, carried out by the engine as
// its own input: a button clicks, a scroll bar takes a value (clamped), a
// control takes the keyboard focus.
struct AccessibleRequest {
  enum class Kind : uint8_t { kClick, kSetValue, kFocus, kDescribe }; // kDescribe: a client came
  Kind kind = Kind::kClick;
  int32_t control = 0;
  double value = 0;
};

} // namespace kv2d
