/*
 * Builds and reads D-Bus message bodies through the loaded libdbus table. Writer appends typed
 * values at an append iterator, and Container opens a nested iterator for each struct, array or
 * variant. Reader walks the values with a more_ flag; once the end is reached, every getter
 * returns nullopt without touching the iterator. On top of these, WriteReference and
 * WriteCacheItem encode objects and cache entries in AT-SPI2's shapes, and EventMessage turns one
 * tree event into its Cache or event signal. Both classes dereference LoadDBus() in their
 * constructors, so libdbus must already be loaded.
 */
#include "kv2d/linux/accessibility/messages.h"

#include "kv2d/linux/accessibility/utf8.h"

namespace kv2d::platform::accessibility {

// Positions the iterator at the end of the body, so values are appended in call order.
Writer::Writer(DBusMessage *message) : dbus_(*LoadDBus()) { dbus_.dbus_message_iter_init_append(message, &it_); }

void Writer::String(std::string_view text) {
  // libdbus rejects strings that are not valid UTF-8, so text is repaired first. libdbus copies
  // the characters into the message during the append, so the local copy may end with this call.
  std::string valid = ValidUtf8(text);
  const char *value = valid.c_str();
  dbus_.dbus_message_iter_append_basic(&it_, DBUS_TYPE_STRING, &value);
}
void Writer::ObjectPath(const std::string &path) {
  // Appended as given, without a UTF-8 pass.
  const char *value = path.c_str();
  dbus_.dbus_message_iter_append_basic(&it_, DBUS_TYPE_OBJECT_PATH, &value);
}
void Writer::Int(int32_t value) {
  // The value is copied into the dbus typedef so that the pointer given to libdbus has the width
  // its type code promises.
  dbus_int32_t v = value;
  dbus_.dbus_message_iter_append_basic(&it_, DBUS_TYPE_INT32, &v);
}
void Writer::Int16(int16_t value) {
  dbus_int16_t v = value;
  dbus_.dbus_message_iter_append_basic(&it_, DBUS_TYPE_INT16, &v);
}
void Writer::Uint(uint32_t value) {
  dbus_uint32_t v = value;
  dbus_.dbus_message_iter_append_basic(&it_, DBUS_TYPE_UINT32, &v);
}
void Writer::Double(double value) { dbus_.dbus_message_iter_append_basic(&it_, DBUS_TYPE_DOUBLE, &value); }
void Writer::Bool(bool value) {
  // dbus_bool_t is wider than bool, so the value is widened before its address is taken.
  dbus_bool_t v = value ? TRUE : FALSE;
  dbus_.dbus_message_iter_append_basic(&it_, DBUS_TYPE_BOOLEAN, &v);
}

Reader::Reader(DBusMessage *message) : dbus_(*LoadDBus()) {
  // An empty body leaves more_ false, so every read reports DBUS_TYPE_INVALID.
  more_ = dbus_.dbus_message_iter_init(message, &it_) != FALSE;
}

int Reader::type() const {
  // libdbus takes a non-const iterator even for this query, which only reads it.
  return more_ ? dbus_.dbus_message_iter_get_arg_type(const_cast<DBusMessageIter *>(&it_)) : DBUS_TYPE_INVALID;
}

// Once more_ is false it stays false, and the iterator is not touched again.
void Reader::Next() { more_ = more_ && dbus_.dbus_message_iter_next(&it_) != FALSE; }

// Both int32 and uint32 fit in int64 without loss; a uint32 4294967295 stays positive. The reader
// advances even on a type mismatch, so a bad argument yields nullopt and the next read still lines
// up with the next argument.
std::optional<int64_t> Reader::Int() {
  std::optional<int64_t> value;
  if (type() == DBUS_TYPE_INT32) {
    dbus_int32_t v = 0;
    dbus_.dbus_message_iter_get_basic(&it_, &v);
    value = v;
  } else if (type() == DBUS_TYPE_UINT32) {
    dbus_uint32_t v = 0;
    dbus_.dbus_message_iter_get_basic(&it_, &v);
    value = v;
  }
  Next();
  return value;
}

std::optional<std::string> Reader::String() {
  std::optional<std::string> value;
  // Object paths are read as plain strings too.
  if (type() == DBUS_TYPE_STRING || type() == DBUS_TYPE_OBJECT_PATH) {
    const char *v = nullptr;
    dbus_.dbus_message_iter_get_basic(&it_, &v);
    if (v != nullptr) value = v;
  }
  Next();
  return value;
}

std::optional<bool> Reader::Bool() {
  std::optional<bool> value;
  if (type() == DBUS_TYPE_BOOLEAN) {
    dbus_bool_t v = FALSE;
    dbus_.dbus_message_iter_get_basic(&it_, &v);
    value = v != FALSE;
  }
  Next();
  return value;
}

std::optional<double> Reader::Double() {
  std::optional<double> value;
  if (type() == DBUS_TYPE_DOUBLE) {
    double v = 0;
    dbus_.dbus_message_iter_get_basic(&it_, &v);
    value = v;
  }
  Next();
  return value;
}

// The inner reader is built without a message, and recurse then points its iterator at the
// container's first element. more_ is set true first so that type() really queries the iterator;
// it then turns false for an empty container, for example an empty array. The outer reader always
// moves past the whole container.
std::optional<Reader> Reader::Enter(int container_type) {
  std::optional<Reader> inner;
  if (type() == container_type) {
    inner.emplace(Reader(dbus_));
    dbus_.dbus_message_iter_recurse(&it_, &inner->it_);
    inner->more_ = true;
    inner->more_ = inner->type() != DBUS_TYPE_INVALID;
  }
  Next();
  return inner;
}

// An empty path or kNullPath gives ("", kNullPath). kDesktopReference gives the registry's desktop
// name and path. Any other path pairs our unique name with the path itself.
void WriteReference(Writer &out, const Names &names, const std::string &path) {
  out.Container(DBUS_TYPE_STRUCT, nullptr, [&](Writer &s) {
    bool null = path.empty() || path == kNullPath;
    bool desktop = path == kDesktopReference;
    s.String(null ? std::string() : desktop ? names.desktop_name : names.unique);
    s.ObjectPath(null ? kNullPath : desktop ? names.desktop_path : path);
  });
}

// Fields follow kCacheItemSignature in order: the item, the application (the root), the parent,
// the index, the child count, the interfaces, the name, the role, the description and the state
// words. The root's parent is written as the desktop.
void WriteCacheItem(Writer &out, const Names &names, const std::string &path, const Item &item) {
  out.Container(DBUS_TYPE_STRUCT, nullptr, [&](Writer &s) {
    WriteReference(s, names, path);
    WriteReference(s, names, kRootPath);
    WriteReference(s, names, path == kRootPath ? std::string(kDesktopReference) : item.parent);
    s.Int(item.index);
    s.Int(static_cast<int32_t>(item.children.size()));
    s.Container(DBUS_TYPE_ARRAY, "s", [&](Writer &a) {
      for (const char *name : InterfacesOf(item.kind)) a.String(name);
    });
    s.String(item.name);
    s.Uint(RoleOf(item.kind));
    s.String(item.description);
    s.Container(DBUS_TYPE_ARRAY, "u", [&](Writer &a) {
      for (uint32_t word : StatesOf(item)) a.Uint(word);
    });
  });
}

// An Added event whose path is missing from after yields no message. A Removed event carries only
// the reference, since the item no longer exists. Every other event becomes a generic signal on
// the event's own path: the detail, two ints, a variant, and an empty property dict.
Message EventMessage(const Event &event, const Tree &after, const Names &names) {
  const DBusLibrary &dbus = *LoadDBus();
  switch (event.type) {
  case Event::Type::kAdded: {
    auto found = after.items.find(event.path);
    if (found == after.items.end()) return nullptr;
    Message add(dbus.dbus_message_new_signal(kCachePath, "org.a11y.atspi.Cache", "AddAccessible"));
    if (add) {
      Writer out(add.get());
      WriteCacheItem(out, names, event.path, found->second);
    }
    return add;
  }
  case Event::Type::kRemoved: {
    Message gone(dbus.dbus_message_new_signal(kCachePath, "org.a11y.atspi.Cache", "RemoveAccessible"));
    if (gone) {
      Writer out(gone.get());
      WriteReference(out, names, event.path);
    }
    return gone;
  }
  case Event::Type::kSignal: break;
  }
  Message signal(dbus.dbus_message_new_signal(event.path.c_str(), event.interface.c_str(), event.member.c_str()));
  if (!signal) return nullptr;
  Writer out(signal.get());
  out.String(event.detail);
  out.Int(event.one);
  out.Int(event.two);
  // event.value chooses what the variant holds: 's' gives text, 'd' a double, and 'r' a (so)
  // reference to the path in event.text. Any other value gives the int32 0.
  const char *signature = event.value == 's' ? "s" : event.value == 'd' ? "d" : event.value == 'r' ? "(so)" : "i";
  out.Container(DBUS_TYPE_VARIANT, signature, [&](Writer &v) {
    if (event.value == 's')
      v.String(event.text);
    else if (event.value == 'd')
      v.Double(event.number);
    else if (event.value == 'r')
      WriteReference(v, names, event.text);
    else
      v.Int(0);
  });
  // A trailing empty a{sv} of properties ends the signal body.
  out.Container(DBUS_TYPE_ARRAY, "{sv}", [](Writer &) {});
  return signal;
}

} // namespace kv2d::platform::accessibility
