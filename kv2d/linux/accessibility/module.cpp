// Assistive technology on Linux: a small AT-SPI2 server of our own, spoken
// over libdbus. It is a module of its own, which the engine loads (dlopen)
// only once the desktop runs an accessibility bus, and it loads libdbus in
// turn. It lives on a thread of its own that sleeps on its bus connections,
// so it answers clients while the program is busy or a message box runs its
// own loop, and costs nothing while nobody asks.
//
// This file is the engine's side of it: what the engine publishes after each
// frame (controls, texts drawn, the keyboard focus), the open message box,
// which the program's window system announces through an SDL hint (see
// contract/open_box_hint.h), and what clients asked, handed back to the
// engine to be carried out in the next frame as the keyboard would.
#include <SDL.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "contract/open_box_hint.h"
#include "kv2d/linux/accessibility/server.h"
#include "kv2d/linux/accessibility/shared.h"
#include "kv2d/linux/accessibility/thread.h"
#include "kv2d/linux/accessibility_server.h"
#include "linux_desktop/open_alert.h"

namespace kv2d::platform::accessibility {
namespace {

// However the buses behave, the engine's stop waits no longer than this.
constexpr std::chrono::milliseconds kStopLimit{1000};

std::string ProgramName() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "program";
  std::string name(path, static_cast<size_t>(n));
  return name.substr(name.rfind('/') + 1);
}

// The engine's side of the server: what the engine calls (publishing a frame,
// taking requests) and the watch on the open message box's hint.
class EngineSide final : public AccessibilityServer {
public:
  explicit EngineSide(SDL_Window *window) : window_(window), shared_(std::make_shared<EngineAndServer>()) {}
  EngineSide(const EngineSide &) = delete;
  EngineSide &operator=(const EngineSide &) = delete;
  ~EngineSide() override;
  bool Begin(std::string root_address);

  bool wanted() const override { return shared_->handover.Lock()->serving; }
  void Publish(std::vector<AccessibleNode> nodes) override;
  std::vector<AccessibleRequest> TakeRequests() override;
  intptr_t WakeHandle() const override { return shared_->wake_engine.fd(); }

private:
  static void AlertHintChanged(void *userdata, const char *, const char *, const char *value);

  SDL_Window *window_;
  std::shared_ptr<EngineAndServer> shared_; // with the server's thread
  std::thread thread_;
  bool watching_alerts_ = false;
};

bool EngineSide::Begin(std::string root_address) {
  if (!shared_->wake_server.ok() || !shared_->wake_engine.ok()) {
    return false;
  }
  auto body = [shared = shared_, root_address = std::move(root_address)] {
    {
      Server server(shared, root_address, ProgramName());
      server.Run();
    }
    shared->handover.Lock()->finished = true;
    shared->finished.notify_all();
  };
  if (!StartThread(&thread_, std::move(body))) {
    return false; // no thread to be had: no server
  }
  SDL_AddHintCallback(kOpenBoxHint, AlertHintChanged, this);
  watching_alerts_ = true;
  return true;
}

EngineSide::~EngineSide() {
  if (watching_alerts_) SDL_DelHintCallback(kOpenBoxHint, AlertHintChanged, this);
  {
    // Whatever the server's thread waits on in a bus, it waits no more.
    auto handover = shared_->handover.Lock();
    handover->stopping = true;
    for (int fd : handover->sockets) shutdown(fd, SHUT_RDWR);
  }
  shared_->wake_server.Signal();
  auto handover = shared_->handover.Lock();
  EndThread(
      &thread_, handover.lock(), shared_->finished, [&] { return handover->finished; }, kStopLimit);
}

// The program's window system opened or closed a message box.
void EngineSide::AlertHintChanged(void *userdata, const char *, const char *, const char *value) {
  auto *self = static_cast<EngineSide *>(userdata);
  std::optional<linux_desktop::OpenAlert> alert = linux_desktop::ReadAlert(value);
  SDL_Rect box{};
  if (alert) {
    if (SDL_Window *window = SDL_GetWindowFromID(alert->window)) {
      SDL_GetWindowPosition(window, &box.x, &box.y);
      SDL_GetWindowSize(window, &box.w, &box.h);
    }
  }
  self->shared_->handover.Lock()->Alert(std::move(alert), box);
  self->shared_->wake_server.Signal();
}

void EngineSide::Publish(std::vector<AccessibleNode> nodes) {
  if (!wanted()) {
    return;
  }
  Published next;
  next.nodes = std::move(nodes);
  const char *title = SDL_GetWindowTitle(window_);
  next.title = title != nullptr ? title : "";
  SDL_GetWindowPosition(window_, &next.window.x, &next.window.y);
  SDL_GetWindowSize(window_, &next.window.w, &next.window.h);
  next.window_active = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
  if (shared_->handover.Lock()->Publish(std::move(next))) {
    shared_->wake_server.Signal();
  }
}

std::vector<AccessibleRequest> EngineSide::TakeRequests() {
  // Called before every frame: while nobody asked, it costs one atomic
  // load. The flag is cleared and the pipe drained before the requests are
  // taken, and the server sets the flag before it writes its byte, so no
  // request is left without a wake for it.
  if (!shared_->asked.load()) {
    return {};
  }
  shared_->asked.store(false);
  shared_->wake_engine.Drain();
  return std::exchange(shared_->handover.Lock()->requests, {});
}

} // namespace
} // namespace kv2d::platform::accessibility

extern "C" __attribute__((visibility("default"))) kv2d::platform::AccessibilityServer *
kv2d_accessibility_start(SDL_Window *window, const char *root_address) {
  auto served = std::make_unique<kv2d::platform::accessibility::EngineSide>(window);
  if (!served->Begin(root_address != nullptr ? root_address : "")) {
    return nullptr;
  }
  return served.release(); // the engine owns it (std::unique_ptr) from here
}
