// The program's window on Windows: its HWND, adopted by SDL so that the
// program's window class, styles and title stay as they are.
#include "kv2d/platform_functions.h"

#include <windows.h>

#include "kv2d/windows/accessibility_window.h"

#include <cstdio>

namespace kv2d::platform {

const char *const kName = "Windows";

namespace {

SDL_Window *adopted = nullptr;
HWND adopted_handle = nullptr;
WNDPROC sdl_procedure = nullptr;

// Over SDL's window procedure: a window uncovered is painted from the last
// frame at once. SDL only queues an event for it, and while the program
// shows a message box (from inside a receiver) nobody takes SDL's events.
// The box, being task-modal, disables the window meanwhile, so it takes no
// input either.
//
// A screen reader's WM_GETOBJECT is answered here too, also while a box is
// open: the answer comes from the controls the last frame showed.
LRESULT CALLBACK AdoptedProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT && adopted != nullptr) {
    SDL_UpdateWindowSurface(adopted); // fails harmlessly before the first frame
  }
  if (message == WM_GETOBJECT) {
    LRESULT answer = 0;
    if (AnswerGetObject(window, wparam, lparam, &answer)) {
      return answer;
    }
  }
  return CallWindowProcW(sdl_procedure, window, message, wparam, lparam);
}

} // namespace

SDL_Window *AdoptWindow(uint32_t handle, std::string *why) {
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
  char name[16];
  std::snprintf(name, sizeof name, "%#x", static_cast<unsigned>(handle));
  if (adopted != nullptr) {
    *why = std::string("a window is adopted already; not ") + name;
    return nullptr;
  }
  if (handle == 0 || !IsWindow(window)) {
    *why = std::string("no window with handle: ") + name;
    return nullptr;
  }
  SDL_SetMainReady();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *why = std::string("SDL video cannot start: ") + SDL_GetError();
    return nullptr;
  }
  SDL_Window *sdl_window = SDL_CreateWindowFrom(window);
  if (sdl_window == nullptr) {
    *why = std::string("SDL cannot adopt window ") + name + ": " + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  adopted = sdl_window;
  adopted_handle = window;
  sdl_procedure =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AdoptedProcedure)));
  return sdl_window;
}

void ReleaseWindow(SDL_Window *window) {
  if (window == nullptr || window != adopted) {
    return;
  }
  if (IsWindow(adopted_handle) &&
      GetWindowLongPtrW(adopted_handle, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&AdoptedProcedure)) {
    SetWindowLongPtrW(adopted_handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sdl_procedure));
  }
  adopted = nullptr;
  adopted_handle = nullptr;
  sdl_procedure = nullptr;
  SDL_DestroyWindow(window); // hands the window back to the program's own procedure
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The program declares no DPI awareness: the system scales its window, and
// the drawing space is device pixels.
int DesktopScale(SDL_Window *, int, int) { return 1; }

void PrepareSurface(const SDL_Surface *) {}

} // namespace kv2d::platform
