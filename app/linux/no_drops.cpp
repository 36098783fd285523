// The picker takes nothing dropped on it. Its windows do not say they would
// (see StartWindowSystem), but any program can still send them the messages
// of a drag, and SDL acts on them whatever it was told: it reads the types
// a drag offers from the source window and looks up their names, so a
// message naming an atom that does not exist ended the program (an X error
// that SDL makes fatal, then a null name it compares). These messages are
// dropped as they arrive, before SDL sees them.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

#include "app/linux/window_system_linux.h"
#include "linux_desktop/sdl_x11.h"

namespace {

using WireToEvent = Bool (*)(Display *, XEvent *, xEvent *);

Display *filtered_display = nullptr;
WireToEvent next_wire_to_event = nullptr;
Atom drag_messages[4] = {None, None, None, None};

Bool DropDragMessages(Display *display, XEvent *event, xEvent *wire) {
  if (!next_wire_to_event(display, event, wire)) {
    return False;
  }
  if (display == filtered_display) {
    for (Atom message : drag_messages) {
      if (event->xclient.message_type == message) {
        return False;
      }
    }
  }
  return True;
}

} // namespace

void TakeNoDrops(SDL_Window *window) {
  Display *display = linux_desktop::X11DisplayOf(window);
  if (display == nullptr || filtered_display != nullptr) {
    return;
  }
  const char *names[] = {"XdndEnter", "XdndPosition", "XdndLeave", "XdndDrop"};
  for (int i = 0; i < 4; ++i) {
    drag_messages[i] = XInternAtom(display, names[i], False);
  }
  filtered_display = display;
  next_wire_to_event = XESetWireToEvent(display, ClientMessage, DropDragMessages);
}
