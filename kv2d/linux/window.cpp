// The program's window on Linux: an SDL window of the same shared libSDL2,
// named by its SDL window ID.
#include "kv2d/platform_functions.h"

#include <sys/mman.h>
#include <unistd.h>

#include "linux_desktop/desktop_scale.h"
#include "linux_desktop/sdl_x11.h"

namespace kv2d::platform {

const char *const kName = "Linux";

SDL_Window *AdoptWindow(uint32_t handle, std::string *why) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    *why = "SDL video is not initialised";
    return nullptr;
  }
  SDL_Window *window = SDL_GetWindowFromID(handle);
  if (window == nullptr) {
    *why = "no window with ID: " + std::to_string(handle);
  }
  return window;
}

// The window is the program's, and so is SDL.
void ReleaseWindow(SDL_Window *) {}

// The desktop's scale, from the X display the window lives on, as the
// program's window system reads it; 1 without X.
static_assert(kLargestScale == linux_desktop::kLargestScale, "the program and the engine scale alike");

int DesktopScale(SDL_Window *window, int width, int height) {
  _XDisplay *display = linux_desktop::X11DisplayOf(window);
  if (display == nullptr) {
    return 1;
  }
  return linux_desktop::ReadDesktopScale(display, SDL_GetWindowDisplayIndex(window), width, height);
}

// Fresh window memory costs a page fault for each page at its first touch;
// the kernel provides all of it in one call instead (Linux 5.14 and later;
// elsewhere the call fails and the pages come one by one, as before).
void PrepareSurface(const SDL_Surface *surface) {
  if (surface->pixels == nullptr) {
    return;
  }
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  uintptr_t first = reinterpret_cast<uintptr_t>(surface->pixels) & ~(page - 1);
  uintptr_t end = reinterpret_cast<uintptr_t>(surface->pixels) +
                  static_cast<uintptr_t>(surface->pitch) * static_cast<uintptr_t>(surface->h);
  madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
}

} // namespace kv2d::platform
