// The X side of an SDL window, for the program's window system and our
// engine alike.
#pragma once

struct SDL_Window;
struct _XDisplay;

namespace linux_desktop {

// The X connection an SDL window lives on, or null when it is not on X (or
// there is no window).
_XDisplay *X11DisplayOf(SDL_Window *window);

} // namespace linux_desktop
