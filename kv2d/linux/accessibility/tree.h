// What the accessibility server serves: the objects of the application, as
// built from what the engine published, and what AT-SPI2 calls them.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kv2d/platform_functions.h"
#include "linux_desktop/open_alert.h"

namespace kv2d::platform::accessibility {

inline constexpr char kPathPrefix[] = "/org/a11y/atspi/accessible/";
inline constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";
inline constexpr char kNullPath[] = "/org/a11y/atspi/null";
inline constexpr char kCachePath[] = "/org/a11y/atspi/cache";
inline constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
inline constexpr char kComponent[] = "org.a11y.atspi.Component";
inline constexpr char kAction[] = "org.a11y.atspi.Action";
inline constexpr char kValue[] = "org.a11y.atspi.Value";
inline constexpr char kText[] = "org.a11y.atspi.Text";
inline constexpr char kApplication[] = "org.a11y.atspi.Application";
// A reference to the desktop (the registry's root), our root's parent.
inline constexpr char kDesktopReference[] = "desktop";

enum class Kind : uint8_t { kApplication, kFrame, kButton, kScrollBar, kText, kAlert, kAlertText, kAlertButton };

struct Item {
  Kind kind = Kind::kText;
  std::string parent;                // path
  std::vector<std::string> children; // paths
  int index = 0;                     // in the parent
  std::string name, description;     // valid UTF-8
  SDL_Rect screen{};                 // device pixels on the screen
  int32_t control = -1;              // the engine's control; for the box's items, its window
  double value = 0, minimum = 0, maximum = 0;
  bool focused = false, active = false;
};

struct Tree {
  std::map<std::string, Item> items;
  std::string focus; // path of the focused item
};

// What the engine's thread hands over: the frame's controls and texts, the
// window, and the program's open message box.
struct Published {
  std::vector<AccessibleNode> nodes;
  std::string title;
  SDL_Rect window{};
  bool window_active = false;
  std::optional<linux_desktop::OpenAlert> alert;
  SDL_Rect alert_window{};
};

// Whether two publications describe the same frame (the box aside, which is
// told apart from frames).
bool SameFrame(const Published &a, const Published &b);

// The tree for a publication; program: the application's name.
Tree BuildTree(const Published &published, const std::string &program);

uint32_t RoleOf(Kind kind);
const char *RoleName(Kind kind);
bool HasAction(Kind kind);
bool HasText(Kind kind);
std::vector<const char *> InterfacesOf(Kind kind);
bool Implements(Kind kind, const std::string &interface);
std::array<uint32_t, 2> StatesOf(const Item &item);

// Whether a point, in 64 bits so that no coordinate a client sends can
// overflow, lies in a rectangle.
bool Inside(const SDL_Rect &rect, int64_t x, int64_t y);

} // namespace kv2d::platform::accessibility
