// Sleeping on the thread's message queue: until a message arrives for any of
// its windows (the program's own, adopted, among them).
#include "kv2d/platform.h"

#include <windows.h>

namespace kv2d::platform {

void EventWait::Wait() {
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    return;
  }
  // Takes in what the queue holds; what came before the pump and made no
  // event of SDL's is done with.
  SDL_PumpEvents();
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    return;
  }
  MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

} // namespace kv2d::platform
