// Assistive technology on Linux, the engine's side: after the first frame,
// whether the desktop runs an accessibility bus at all; if it does, the
// accessibility module beside the engine library is loaded and serves it
// (linux/accessibility/). Otherwise nothing more is loaded.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kv2d/linux/accessibility/bus_address.h"
#include "kv2d/linux/accessibility_server.h"
#include "kv2d/platform_functions.h"
#include "linux_desktop/sdl_x11.h"

namespace kv2d::platform {
namespace {

// The address of the accessibility bus that the desktop's launcher announced
// on the X root window, if it did. Any X client may set it, so only a local
// socket is taken: never an address that starts a program or leaves the
// machine.
std::string RootWindowBusAddress(SDL_Window *window) {
  Display *display = linux_desktop::X11DisplayOf(window);
  if (display == nullptr) {
    return {};
  }
  Atom property = XInternAtom(display, "AT_SPI_BUS", True);
  if (property == None) {
    return {};
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char *data = nullptr;
  std::string address;
  if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, XA_STRING, &type, &format,
                         &count, &left, &data) == Success &&
      data != nullptr) {
    if (type == XA_STRING && format == 8 && left == 0) address.assign(reinterpret_cast<char *>(data), count);
    XFree(data);
  }
  return accessibility::IsLocalBusAddress(address) ? address : std::string();
}

// The module's path: beside the engine library (this code's own file).
std::string ModulePath() {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void *>(&RootWindowBusAddress), &self) == 0 || self.dli_fname == nullptr) {
    return {};
  }
  std::string path = self.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1) + KV2D_ACCESSIBILITY_MODULE;
}

} // namespace

struct Accessibility::State {
  std::unique_ptr<AccessibilityServer> server;
};

Accessibility::Accessibility() = default;
Accessibility::~Accessibility() { Stop(); }

void Accessibility::Start(SDL_Window *window, std::string *note) {
  if (state_ != nullptr) {
    return;
  }
  // The desktop's switch, honoured by every toolkit.
  if (const char *off = std::getenv("NO_AT_BRIDGE"); off != nullptr && std::strcmp(off, "1") == 0) {
    return;
  }
  const char *address = std::getenv("AT_SPI_BUS_ADDRESS");
  std::string root_address = RootWindowBusAddress(window);
  if ((address == nullptr || *address == '\0') && root_address.empty()) {
    return; // no accessibility bus on this desktop
  }
  std::string path = ModulePath();
  void *module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  auto *start = module != nullptr
                    ? reinterpret_cast<StartAccessibilityServer *>(dlsym(module, kStartAccessibilityServer))
                    : nullptr;
  std::unique_ptr<AccessibilityServer> server(start != nullptr ? start(window, root_address.c_str()) : nullptr);
  if (server == nullptr) {
    if (note != nullptr) *note = "accessibility: an accessibility bus is announced, but " + path + " did not start";
    return;
  }
  state_ = std::make_unique<State>();
  state_->server = std::move(server);
  if (note != nullptr) *note = "accessibility: an accessibility bus is announced; serving it when enabled";
}

void Accessibility::Stop() {
  state_.reset(); // the server's thread ends, and it leaves the bus
}

bool Accessibility::wanted() const { return state_ != nullptr && state_->server->wanted(); }

void Accessibility::Publish(std::vector<AccessibleNode> nodes) {
  if (wanted()) state_->server->Publish(std::move(nodes));
}

std::vector<AccessibleRequest> Accessibility::TakeRequests() {
  return state_ != nullptr ? state_->server->TakeRequests() : std::vector<AccessibleRequest>();
}

intptr_t Accessibility::WakeHandle() const { return state_ != nullptr ? state_->server->WakeHandle() : -1; }

} // namespace kv2d::platform
