// The Linux window system: start-up, MainWindow, the program directory, and
// its part in the program's end.
#include "app/window_system.h"

#include <SDL.h>
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "app/engine_binding.h"
#include "app/icon_pixels.h"
#include "app/linux/window_system_linux.h"
#include "app/platform_ending.h"
#include "app/program_directory.h"
#include "app/texts.h"
#include "linux_desktop/desktop_scale.h"
#include "linux_desktop/gbk_text.h"
#include "linux_desktop/sdl_x11.h"

namespace {

// MainWindow's client size in logical pixels; the engine draws 800 by 600.
constexpr int kMainWindowWidth = 800;
constexpr int kMainWindowHeight = 600;

char *program_directory = nullptr;
bool video_ready = false;
bool on_x11 = false;
int desktop_scale = 0; // 0 until read
SDL_Window *main_window = nullptr;

// The hint of our SDL (cmake/patches/libsdl2/) that keeps it from opening
// an X input method; other builds of SDL ignore it.
constexpr char kInputMethodHint[] = "VORHEL_X11_INPUT_METHOD";

// The picker takes keys, never typed text, yet SDL opens an input method for
// text: it sets the user's locale for it, and libX11 then reads that
// locale's databases and the whole of its compose table (a seventh of the
// instructions of the picker's start-up). Our SDL is told to open none. An
// SDL that ignores the hint (the system's) still opens one, and gets an
// empty compose table for it; the environment is put back before anything
// else can see it.
void StartVideoWithoutComposeTable(void) {
  SDL_SetHint(kInputMethodHint, "0");
  const char *own = getenv("XCOMPOSEFILE");
  char *kept = own == nullptr ? nullptr : strdup(own);
  bool replaced = (own == nullptr || kept != nullptr) && setenv("XCOMPOSEFILE", "/dev/null", 1) == 0;
  video_ready = SDL_Init(SDL_INIT_VIDEO) == 0;
  if (replaced && kept != nullptr) {
    setenv("XCOMPOSEFILE", kept, 1);
  } else if (replaced) {
    unsetenv("XCOMPOSEFILE");
  }
  free(kept);
}

char *CopyText(const char *text, size_t length) {
  char *copy = static_cast<char *>(AllocateOrStop(length + 1));
  memcpy(copy, text, length);
  return copy;
}

// The real path of the executable, cut before its last '/'. Null when the
// system cannot tell us where the executable is.
char *FindProgramDirectory(void) {
  char path[PATH_MAX];
  if (realpath("/proc/self/exe", path) == nullptr) {
    return nullptr;
  }
  return CopyText(path, ProgramDirectoryLength(path, '/', nullptr));
}

// SIGHUP (the terminal that started the picker closed) and SIGQUIT end the
// picker as SIGTERM does: SDL turns that into a quit, and the program ends
// the ordinary way, handing what it copied to the clipboard keeper.
void EndAsTerminated(int) {
  int saved = errno;
  kill(getpid(), SIGTERM);
  errno = saved;
}

// A write to a pipe or socket whose reader has gone (the keeper that did
// not start, say) fails with EPIPE instead of ending the program. A handler
// rather than SIG_IGN, so that the programs the picker starts get the
// default back.
void NoteBrokenPipe(int) {}

void HandleSignals(void) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = EndAsTerminated;
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGQUIT, &action, nullptr);
  action.sa_handler = NoteBrokenPipe;
  sigaction(SIGPIPE, &action, nullptr);
}

// False for SDL's video drivers that draw only into memory.
bool ShowsWindowsToPeople(const char *driver) {
  return driver != nullptr && strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0;
}

// MainWindow's size at a scale, centred on the screen. C's division
// truncates toward zero, so a screen narrower than the window by one pixel
// still gives 0, and a narrower one a negative position.
SDL_Rect MainWindowPlace(const SDL_Rect &screen, int scale) {
  int width = kMainWindowWidth * scale;
  int height = kMainWindowHeight * scale;
  return SDL_Rect{screen.x + (screen.w - width) / 2, screen.y + (screen.h - height) / 2, width, height};
}

// The desktop's scale for MainWindow: read on SDL's own X connection through
// window, or, with no window yet (null), on a connection of its own. Without
// X, 1.
int ReadScale(SDL_Window *window) {
  if (!on_x11) {
    return 1;
  }
  _XDisplay *display = window == nullptr ? nullptr : linux_desktop::X11DisplayOf(window);
  if (window != nullptr && display == nullptr) {
    return 1;
  }
  // As the engine reads it, for a window that fits the screen's work area.
  return linux_desktop::ReadDesktopScale(display, 0, kMainWindowWidth, kMainWindowHeight);
}

} // namespace

SDL_Window *MainWindowOrNull(void) { return main_window; }

void GiveWindowTheProgramIcon(SDL_Window *window) {
  static uint32_t pixels[kIconSize * kIconSize];
  DrawProgramIcon(pixels);
  SDL_Surface *icon =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon != nullptr) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
}

bool VideoIsReady(void) { return video_ready; }

// Before MainWindow is open (a box about a failed start) the scale is read
// on a connection of its own, made for the purpose.
int DesktopScale(void) {
  if (desktop_scale == 0) {
    desktop_scale = ReadScale(main_window);
  }
  return desktop_scale;
}

void StartWindowSystem(void) {
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SDL holds the screen saver off while it runs, as a game would. A picker
  // left open must not keep the desktop from blanking and locking.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Before SDL starts, so that SDL's own handler passes errors on to ours,
  // and SDL puts ours back when it shuts down and closes its connections.
  ForgiveErrorsAboutOtherWindows();
  // A failure here means there is no display; it is reported when MainWindow
  // cannot be opened.
  StartVideoWithoutComposeTable();
  HandleSignals();
  // With no display SDL falls back to a driver that shows nothing to anyone;
  // the picker would run unseen until killed. That is no display at all.
  if (video_ready && !ShowsWindowsToPeople(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_ready = false;
  }
  on_x11 = video_ready && strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
  // The picker takes nothing dropped on it, so its windows must not tell
  // drag sources that they would (SDL marks every new window so otherwise).
  SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
  SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);

  program_directory = FindProgramDirectory();
  if (program_directory == nullptr) {
    // Without it the engine would be looked for in the wrong place.
    FatalStop(kFatalNoDirectoryText);
  }
  // A program in / has the empty text as its directory (paths built from it
  // start with the separator), but the directory to change to is "/".
  if (chdir(program_directory[0] == '\0' ? "/" : program_directory) != 0) {
    // Nothing depends on it: every path the program uses is absolute.
  }
}

void OpenMainWindow(void (*on_created)(void)) {
  SDL_Rect screen;
  if (!video_ready || SDL_GetDisplayBounds(0, &screen) != 0) {
    FatalStop(kFatalNoWindowText);
  }
  // The desktop's scale is read on the window's own X connection (SDL's),
  // which SDL gives out only for a window: the window is made hidden at
  // scale 1 (or at the scale a box before it read), and at another scale
  // made again at its size before anything else sees it. A window resized
  // and moved instead would cost SDL's waits for the server, more round
  // trips than a new window.
  int scale = desktop_scale == 0 ? 1 : desktop_scale;
  std::string title = linux_desktop::GbkToUtf8(kMainWindowTitle);
  SDL_Rect place = MainWindowPlace(screen, scale);
  main_window = SDL_CreateWindow(title.c_str(), place.x, place.y, place.w, place.h, SDL_WINDOW_HIDDEN);
  if (main_window == nullptr) {
    FatalStop(kFatalNoWindowText);
  }
  if (DesktopScale() != scale) {
    SDL_DestroyWindow(main_window);
    place = MainWindowPlace(screen, desktop_scale);
    main_window = SDL_CreateWindow(title.c_str(), place.x, place.y, place.w, place.h, SDL_WINDOW_HIDDEN);
    if (main_window == nullptr) {
      FatalStop(kFatalNoWindowText);
    }
  }
  GiveWindowTheProgramIcon(main_window);
  TakeNoDrops(main_window);

  on_created();
  SDL_ShowWindow(main_window);
}

uint32_t GetMainWindowHandle(void) { return main_window == nullptr ? 0 : SDL_GetWindowID(main_window); }

void ShowMainWindowIfHidden(void) {
  if (main_window != nullptr && (SDL_GetWindowFlags(main_window) & SDL_WINDOW_SHOWN) == 0) {
    SDL_ShowWindow(main_window);
  }
}

char *GetProgramDirectory(void) { return CopyText(program_directory, strlen(program_directory)); }

char GetPathSeparator(void) { return '/'; }

// The clipboard is handed over while SDL still owns it, and the engine
// library goes before SDL, which it uses.
void ShutDownWindowSystem(void) {
  HandClipboardToKeeper();
  UnbindEngine();
  SDL_Quit();
}

void EndProcess(int32_t code) { exit(code); }
