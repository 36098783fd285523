// A message box that is open, as the program's window system tells our
// engine, which makes it known to assistive technology. Both load the one
// shared libSDL2, so the box is announced through an SDL hint that the
// engine watches; nothing of it costs anything while nobody watches.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>

namespace linux_desktop {

struct OpenAlert {
  uint32_t window = 0; // SDL's ID of the box's window
  SDL_Rect button{};   // its OK button, in the window's pixels
  std::string title, text, button_text; // UTF-8
};

inline constexpr char kOpenAlertHint[] = "VORHEL_OPEN_ALERT";

// The box shows (Announce) and is gone (Withdraw).
void AnnounceAlert(const OpenAlert &alert);
void WithdrawAlert();
// The hint's value read back; nothing when no box is open.
std::optional<OpenAlert> ReadAlert(const char *hint_value);

} // namespace linux_desktop
