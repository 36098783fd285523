// Sleeping on X: SDL's own waiting pumps its event sources several times over
// for each event that comes in, and each pump costs a handful of system calls.
// With X, the engine instead sleeps on the X connection itself and pumps once
// when it wakes; without X (SDL's dummy driver in tests) it uses SDL's wait.
#include "kv2d/platform_functions.h"
#include "linux_desktop/sdl_x11.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <initializer_list>

namespace kv2d::platform {

void EventWait::Wait() {
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    return;
  }
  Display *display = linux_desktop::X11DisplayOf(window_);
  if (display == nullptr) {
    if (SDL_WaitEvent(nullptr) == 0) {
      SDL_Delay(10);
    }
    return;
  }
  // SDL turns SIGINT and SIGTERM into a quit event when it pumps (and the
  // program may have SIGHUP and SIGQUIT end it the same way). One that came
  // after the pump below and before the sleep would not end the sleep, so
  // they are held back over that gap and let through only while asleep.
  sigset_t held, before;
  sigemptyset(&held);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaddset(&held, sig);
  }
  pthread_sigmask(SIG_BLOCK, &held, &before);
  // Takes in what the connection holds, and what Xlib has read off it
  // already (while waiting for a reply, say), which no longer shows on it.
  SDL_PumpEvents();
  if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    // Assistive technology, while it is served, wakes the engine through a
    // descriptor of its own.
    intptr_t access = access_ != nullptr ? access_->WakeHandle() : -1;
    pollfd wake[2] = {{ConnectionNumber(display), POLLIN, 0}, {static_cast<int>(access), POLLIN, 0}};
    ppoll(wake, access >= 0 ? 2 : 1, nullptr, &before);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

} // namespace kv2d::platform
