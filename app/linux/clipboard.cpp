// The clipboard: text through SDL, and at exit the hand-over to a keeper so
// that what the user copied can still be pasted after the program ends.
#include <SDL.h>
#include <X11/Xlib.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "app/linux/window_system_linux.h"
#include "app/window_system.h"
#include "linux_desktop/gbk_text.h"
#include "linux_desktop/sdl_x11.h"

namespace {

// The last text the program put on the clipboard, in UTF-8.
char *clipboard_text = nullptr;
// The X window that owned the clipboard for us right after: SDL keeps a
// hidden window of its own for this, not MainWindow.
Window clipboard_owner = None;

// SDL's connection to the X server, or null when SDL does not run on X.
Display *SdlDisplay(void) { return linux_desktop::X11DisplayOf(MainWindowOrNull()); }

Window ClipboardOwner(Display *display) {
  return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
}

} // namespace

bool PutTextOnClipboard(const char *text) {
  // The program's texts are GBK; X's clipboard (and SDL) speak UTF-8.
  std::string utf8 = linux_desktop::GbkToUtf8(text);
  // A script reading the picker's output gets what the user copied, whether
  // or not the clipboard takes it.
  PrintCopiedText(utf8.c_str());
  if (!VideoIsReady() || SDL_SetClipboardText(utf8.c_str()) != 0) {
    return false;
  }
  size_t length = utf8.size();
  char *copy = static_cast<char *>(AllocateOrStop(length + 1));
  memcpy(copy, utf8.c_str(), length);
  free(clipboard_text);
  clipboard_text = copy;

  Display *display = SdlDisplay();
  if (display == nullptr) {
    clipboard_owner = None;
    return true;
  }
  clipboard_owner = ClipboardOwner(display);
  return clipboard_owner != None;
}

void HandClipboardToKeeper(void) {
  Display *display = SdlDisplay();
  if (clipboard_text != nullptr && clipboard_owner != None && display != nullptr &&
      ClipboardOwner(display) == clipboard_owner) {
    StartClipboardKeeper(DisplayString(display), clipboard_text);
  }
  free(clipboard_text);
  clipboard_text = nullptr;
}
