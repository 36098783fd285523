/*
 * Compares two trees item by item through their paths and lists the AT-SPI2 events that turn the
 * first into the second. New items come first, then changes of name, value and active state, then
 * items that went, and last any move of focus.
 */
#include "kv2d/linux/accessibility/changes.h"

#include "kv2d/linux/accessibility/utf8.h"

namespace kv2d::platform::accessibility {
namespace {

Event Signal(const std::string &path, const char *interface, const char *member, const char *detail, int32_t one = 0,
             int32_t two = 0, char value = 'i', std::string text = {}, double number = 0) {
  return {Event::Type::kSignal, path, interface, member, detail, one, two, value, std::move(text), number};
}

Event Cache(Event::Type type, const std::string &path) {
  Event event;
  event.type = type;
  event.path = path;
  return event;
}

// TextChanged lengths come from CharacterCount, not from the string's byte size.
int32_t Count(const std::string &text) { return static_cast<int32_t>(CharacterCount(text)); }

} // namespace

std::vector<Event> Changes(const Tree &before, const Tree &after) {
  std::vector<Event> events;
  auto add = [&events](Event event) { events.push_back(std::move(event)); };
  // Children that came, and what changed of those that stayed.
  for (const auto &[path, item] : after.items) {
    auto old = before.items.find(path);
    if (old == before.items.end()) {
      add(Cache(Event::Type::kAdded, path));
      // The cache add comes before the parent's ChildrenChanged, which carries the child's index
      // and its path as an object reference.
      add(Signal(item.parent, kEventObject, "ChildrenChanged", "add", item.index, 0, 'r', path));
      if (item.kind == Kind::kAlert) {
        add(Signal(path, kEventWindow, "Create", ""));
        add(Signal(path, kEventWindow, "Activate", ""));
        add(Signal(path, kEventObject, "StateChanged", "showing", 1));
      }
      // A new item sends no change events of its own.
      continue;
    }
    const Item &was = old->second;
    if (was.name != item.name) {
      if (HasText(item.kind)) {
        // Text kinds replace all their text: Save to Saved gives a delete at 0 of 4, then an
        // insert at 0 of 5.
        add(Signal(path, kEventObject, "TextChanged", "delete", 0, Count(was.name), 's', was.name));
        add(Signal(path, kEventObject, "TextChanged", "insert", 0, Count(item.name), 's', item.name));
      }
      add(Signal(path, kEventObject, "PropertyChange", "accessible-name", 0, 0, 's', item.name));
    }
    if (was.value != item.value) {
      add(Signal(path, kEventObject, "PropertyChange", "accessible-value", 0, 0, 'd', {}, item.value));
    }
    if (was.active != item.active) {
      add(Signal(path, kEventWindow, item.active ? "Activate" : "Deactivate", ""));
      add(Signal(path, kEventObject, "StateChanged", "active", item.active ? 1 : 0));
    }
  }
  // Children that went.
  for (const auto &[path, item] : before.items) {
    if (after.items.count(path) == 0) {
      // For a removed item the order is reversed: the parent hears of it before the cache drops
      // it.
      add(Signal(item.parent, kEventObject, "ChildrenChanged", "remove", item.index, 0, 'r', path));
      add(Cache(Event::Type::kRemoved, path));
    }
  }
  if (before.focus != after.focus) {
    // An item that lost focus by being removed gets no focused 0 signal.
    if (!before.focus.empty() && after.items.count(before.focus) != 0) {
      add(Signal(before.focus, kEventObject, "StateChanged", "focused", 0));
    }
    if (!after.focus.empty()) {
      add(Signal(after.focus, kEventObject, "StateChanged", "focused", 1));
      add(Signal(after.focus, kEventFocus, "Focus", ""));
    }
  }
  return events;
}

} // namespace kv2d::platform::accessibility
