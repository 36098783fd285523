// The server's thread and what wakes it and the engine: a pipe each, and a
// start and an end that never wait on the bus for long.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kv2d::platform::accessibility {

// A pipe that wakes whoever sleeps on its read end.
class Wake {
public:
  Wake();
  Wake(const Wake &) = delete;
  Wake &operator=(const Wake &) = delete;
  ~Wake();
  bool ok() const { return read_ >= 0; }
  int fd() const { return read_; }
  void Signal();
  void Drain();

private:
  int read_ = -1, write_ = -1;
};

// A thread that takes none of the process's signals (a SIGTERM it took
// would not end the engine's sleep). False when no thread can be had.
bool StartThread(std::thread *thread, std::function<void()> body);

// Ends a thread once `finished` holds, waiting at most `limit` for it; a
// thread still held up past that (in a connection that the kernel has not
// refused yet) is left to end on its own, with what it owns.
template <typename Finished, typename Lock, typename Condition>
void EndThread(std::thread *thread, Lock &lock, Condition &condition, Finished finished,
               std::chrono::milliseconds limit) {
  if (!thread->joinable()) return;
  bool ended = condition.wait_for(lock, limit, finished);
  lock.unlock();
  if (ended) {
    thread->join();
  } else {
    thread->detach();
  }
}

} // namespace kv2d::platform::accessibility
