#include "kv2d/event_wait.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <initializer_list>

namespace kv2d {

void EventWait::Attach(SDL_Window *window) {
  display_ = nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    display_ = info.info.x11.display;
  }
}

void EventWait::Wait() {
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    return;
  }
  if (display_ == nullptr) {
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
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    ppoll(&connection, 1, nullptr, &before);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

} // namespace kv2d
