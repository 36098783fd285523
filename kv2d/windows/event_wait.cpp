// Sleeping on the thread's message queue: until a message arrives for any of
// its windows (the program's own, adopted, among them), or assistive
// technology has asked the engine for something.
#include "kv2d/platform_functions.h"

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
  // A client's request may have come with the pump (its calls arrive as
  // messages): its event is set then.
  intptr_t access = access_ != nullptr ? access_->WakeHandle() : -1;
  HANDLE wake = reinterpret_cast<HANDLE>(access);
  MsgWaitForMultipleObjectsEx(access != -1 ? 1 : 0, &wake, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

} // namespace kv2d::platform
