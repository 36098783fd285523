// Between our engine and its accessibility module (linux/accessibility/),
// which the engine loads only when the desktop runs an accessibility bus.
// Both are built together, with the same compiler and C++ library, and each
// links that library in (cmake/own_runtime.cmake): what crosses here is
// containers whose code is all in its headers, allocated and freed through
// the C library's malloc, and no exception.
#pragma once

#include <cstdint>
#include <vector>

#include "kv2d/platform_functions.h"

namespace kv2d::platform {

// The server, as the engine uses it (see platform::Accessibility). Deleting
// it ends its thread and leaves the bus.
class AccessibilityServer {
public:
  virtual ~AccessibilityServer() = default;
  virtual bool wanted() const = 0;
  virtual void Publish(std::vector<AccessibleNode> nodes) = 0;
  virtual std::vector<AccessibleRequest> TakeRequests() = 0;
  virtual intptr_t WakeHandle() const = 0;
};

// The module's one export: starts serving the window (root_address: the
// accessibility bus announced on the X root window, a local socket, or
// empty). Null when it cannot; the caller owns what it returns. Deleting it
// waits for the server's thread no longer than about a second, whatever the
// buses do.
using StartAccessibilityServer = AccessibilityServer *(SDL_Window *window, const char *root_address);
inline constexpr char kStartAccessibilityServer[] = "kv2d_accessibility_start";

} // namespace kv2d::platform
