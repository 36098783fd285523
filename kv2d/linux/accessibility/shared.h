// What the engine's thread and the server's thread share: one structure,
// reached only through its lock, so that what changes together changes
// together.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "kv2d/linux/accessibility/thread.h"
#include "kv2d/linux/accessibility/tree.h"
#include "kv2d/platform_functions.h"

namespace kv2d::platform::accessibility {

// A value that only its lock reaches: Lock() hands out the value with the
// lock held for as long as the handle lives.
template <typename T> class Guarded {
public:
  class Handle {
  public:
    T *operator->() { return &value_; }
    T &operator*() { return value_; }
    std::unique_lock<std::mutex> &lock() { return lock_; }

  private:
    friend class Guarded;
    Handle(std::mutex &mutex, T &value) : lock_(mutex), value_(value) {}
    std::unique_lock<std::mutex> lock_;
    T &value_;
  };
  Handle Lock() { return Handle(mutex_, value_); }

private:
  std::mutex mutex_;
  T value_;
};

// What the two threads hand each other: the frame published, the requests,
// the sockets to shut down; only under the lock (EngineAndServer::handover).
struct Handover {
  // A client came: the engine is asked to describe its next frame, which
  // is sent whatever it holds.
  void BeginServing();
  // The client left: nothing is served, and nothing published is kept.
  void StopServing();
  // The engine's frame; true when the server's thread has it to send.
  bool Publish(Published next);
  // The program's box opened or closed.
  void Alert(std::optional<linux_desktop::OpenAlert> alert, SDL_Rect window);
  // What the server's thread is to send, once.
  std::optional<Published> TakeToSend();

  // A client may be listening: the engine describes each frame.
  bool serving = false;
  // A client came: the next publication is sent whatever it holds, even
  // when it is like one before.
  bool send_next = false;
  // What was published is newer than what the server's thread has sent.
  bool to_send = false;
  Published published;
  // What clients asked of the engine, not yet taken.
  std::vector<AccessibleRequest> requests;
  // The server's bus sockets, shut down by the engine to end any wait on
  // them when it stops the server.
  std::vector<int> sockets;
  bool stopping = false;
  bool finished = false; // the server's thread has ended
};

// All that the engine's side (module.cpp) and the server (server.cpp) share:
// the handover under its lock, and the wake pipes.
struct EngineAndServer {
  Guarded<Handover> handover;
  std::condition_variable finished; // with handover's lock
  // Set before the engine's wake byte is written, cleared by the engine
  // before it drains the pipe: while it is false, nothing waits for the
  // engine, and a frame costs one load.
  std::atomic<bool> asked{false};
  Wake wake_server; // something was published, or the server is to stop
  Wake wake_engine; // requests wait for the engine
};

} // namespace kv2d::platform::accessibility
