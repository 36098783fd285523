// A message box that is open, as the program's window system tells our
// engine, which makes it known to assistive technology: the hint of
// contract/open_box_hint.h, written and read back. Nothing of it costs
// anything while nobody watches the hint.
#pragma once

#include <SDL.h>

#include "contract/open_box_hint.h"

#include <cstdint>
#include <optional>
#include <string>

namespace linux_desktop {

struct OpenAlert {
  uint32_t window = 0;                  // SDL's ID of the box's window
  SDL_Rect button{};                    // its OK button, in the window's pixels
  std::string title, text, button_text; // UTF-8
};

// The box shows (Announce) and is gone (Withdraw).
void AnnounceAlert(const OpenAlert &alert);
void WithdrawAlert();
// The hint's value read back; nothing when no box is open.
std::optional<OpenAlert> ReadAlert(const char *hint_value);

} // namespace linux_desktop
