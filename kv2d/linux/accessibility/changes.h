// The step from the tree that clients last heard of to the next one: the
// events that tell them what changed. Pure: no bus, no lock; the server
// sends what it returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kv2d/linux/accessibility/tree.h"

namespace kv2d::platform::accessibility {

inline constexpr char kEventObject[] = "org.a11y.atspi.Event.Object";
inline constexpr char kEventWindow[] = "org.a11y.atspi.Event.Window";
inline constexpr char kEventFocus[] = "org.a11y.atspi.Event.Focus";

// One event as AT-SPI2 sends it: for kSignal a signal of `interface` on
// `path` with a detail, two numbers and a value ('i' the number 0, 's'
// `text`, 'd' `number`, 'r' the object at path `text`); kAdded and
// kRemoved are the cache's AddAccessible (of the new tree's item at
// `path`) and RemoveAccessible.
struct Event {
  enum class Type : uint8_t { kSignal, kAdded, kRemoved };
  Type type = Type::kSignal;
  std::string path;
  std::string interface, member, detail;
  int32_t one = 0, two = 0;
  char value = 'i';
  std::string text;
  double number = 0;
  bool operator==(const Event &) const = default;
};

std::vector<Event> Changes(const Tree &before, const Tree &after);

} // namespace kv2d::platform::accessibility
