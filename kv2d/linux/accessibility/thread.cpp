/*
 * Wraps a non-blocking pipe as a wake-up, and starts threads with every signal blocked so that the
 * process's signals go elsewhere.
 */
#include "kv2d/linux/accessibility/thread.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <system_error>

namespace kv2d::platform::accessibility {

Wake::Wake() {
  int fds[2];
  // Both ends are non-blocking, so Signal never stalls on a full pipe and Drain stops once the
  // pipe is empty; if pipe2 fails, both ends stay -1 and ok() is false.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    read_ = fds[0];
    write_ = fds[1];
  }
}

Wake::~Wake() {
  for (int fd : {read_, write_}) {
    if (fd >= 0) close(fd);
  }
}

void Wake::Signal() {
  char one = 1;
  ssize_t written = write(write_, &one, 1);
  (void)written; // a full pipe has woken its reader already
}

void Wake::Drain() {
  char drain[64];
  while (read(read_, drain, sizeof drain) > 0) {
  }
}

bool StartThread(std::thread *thread, std::function<void()> body) {
  sigset_t all, before;
  sigfillset(&all);
  // A thread takes its mask from its creator, so everything is blocked only while the thread is
  // made, and then the caller's mask is restored.
  pthread_sigmask(SIG_BLOCK, &all, &before);
  bool started = true;
  try {
    *thread = std::thread(std::move(body));
  } catch (const std::system_error &) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}

} // namespace kv2d::platform::accessibility
