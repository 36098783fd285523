// X errors that must not end the program.
//
// SDL makes every X error fatal. But the program's connections also name
// windows of other programs, which can go away at any moment and are no
// fault of ours: SDL answers a paste by writing into the requesting
// program's window and telling it so, reads the types a drag offers from
// its source window, and wakes its own waiting loop by sending, over a
// second connection, an event to a window that may be a message box closed
// a moment ago. A request about a window that the connection did not create
// reaches no one and harms no one, so a BadWindow about such a window is let
// pass, whatever the request. Errors about the connection's own windows
// still end the program, as SDL means them to.
//
// Nor does an atom that does not exist, in the requests through which
// another program's atoms reach ours: every atom of the program's own (and
// SDL's) is interned, so exists. Another program may ask for the clipboard
// into a property that is no atom (a request sent as an event is checked by
// no one) or, as ICCCM lets old programs, into none; our SDL answers the
// latter and drops the errors of what it writes for a requestor, but the
// system's SDL writes there as told.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xproto.h>

#include "app/linux/window_system_linux.h"

namespace {

XErrorHandler next_handler = nullptr;

// True when id lies in the range of ids that the X server gave display for
// its own resources.
bool CreatedBy(Display *display, XID id) { return (id & ~display->resource_mask) == display->resource_base; }

// The requests that carry atoms of another program's choosing: properties
// written for a requestor, and (for a drag) the types read from the source
// window, their names, and the conversion asked for.
bool CarriesOthersAtoms(unsigned char request) {
  return request == X_ChangeProperty || request == X_GetProperty || request == X_GetAtomName ||
         request == X_ConvertSelection;
}

int OnXError(Display *display, XErrorEvent *error) {
  if (error->error_code == BadWindow && !CreatedBy(display, error->resourceid)) {
    return 0;
  }
  if (error->error_code == BadAtom && CarriesOthersAtoms(error->request_code)) {
    return 0;
  }
  return next_handler != nullptr ? next_handler(display, error) : 0;
}

} // namespace

void ForgiveErrorsAboutOtherWindows(void) { next_handler = XSetErrorHandler(OnXError); }
