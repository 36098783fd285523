// Reading and writing the bodies of bus messages. Every value read is
// checked for its type before it is taken; every string written is valid
// UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kv2d/linux/accessibility/changes.h"
#include "kv2d/linux/accessibility/dbus_library.h"
#include "kv2d/linux/accessibility/tree.h"

namespace kv2d::platform::accessibility {

// Appends to a message's body.
class Writer {
public:
  explicit Writer(DBusMessage *message);
  void String(std::string_view text);
  void ObjectPath(const std::string &path); // a path of our own making
  void Int(int32_t value);
  void Int16(int16_t value);
  void Uint(uint32_t value);
  void Double(double value);
  void Bool(bool value);
  // A struct, array, dict entry or variant, its contents written by body.
  template <typename Body> void Container(int type, const char *signature, Body body) {
    Writer inner(*this);
    dbus_.dbus_message_iter_open_container(&it_, type, signature, &inner.it_);
    body(inner);
    dbus_.dbus_message_iter_close_container(&it_, &inner.it_);
  }

private:
  Writer(const Writer &outer) : dbus_(outer.dbus_) {}
  const DBusLibrary &dbus_;
  DBusMessageIter it_{};
};

// Reads a message's body (or a container in it) value by value.
class Reader {
public:
  explicit Reader(DBusMessage *message);
  int type() const; // DBUS_TYPE_INVALID past the end
  // The value here if it has the type, and on to the next either way.
  std::optional<int64_t> Int(); // an int32 or a uint32
  std::optional<std::string> String();
  std::optional<bool> Bool();
  std::optional<double> Double();
  // The contents of the container here (struct, array, dict entry,
  // variant), and on to the next.
  std::optional<Reader> Enter(int container_type);
  void Next();

private:
  explicit Reader(const DBusLibrary &dbus) : dbus_(dbus) {}
  const DBusLibrary &dbus_;
  DBusMessageIter it_{};
  bool more_ = false;
};

// How objects are named on the bus: ours under our unique name, the
// desktop's as the registry named it when we joined.
struct Names {
  std::string unique;
  std::string desktop_name;
  std::string desktop_path = kNullPath;
};

// An object as AT-SPI2 names it: the bus name and the object's path (empty
// or kNullPath: none; kDesktopReference: the desktop).
void WriteReference(Writer &out, const Names &names, const std::string &path);
// An item as the cache tells it: signature ((so)(so)(so)iiassusau).
void WriteCacheItem(Writer &out, const Names &names, const std::string &path, const Item &item);
inline constexpr char kCacheItemSignature[] = "((so)(so)(so)iiassusau)";
// The signal for an event of the tree `after` (Changes(before, after)).
Message EventMessage(const Event &event, const Tree &after, const Names &names);

} // namespace kv2d::platform::accessibility
