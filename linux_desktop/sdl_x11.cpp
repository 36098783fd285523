/*
 * Asks SDL for a window's system details and returns its X display only when the window runs under
 * X11.
 */
#include "linux_desktop/sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace linux_desktop {

_XDisplay *X11DisplayOf(SDL_Window *window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return info.info.x11.display;
}

} // namespace linux_desktop
