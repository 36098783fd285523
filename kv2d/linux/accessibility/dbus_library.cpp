/*
 * Resolves each libdbus function named in KV2D_DBUS_FUNCTIONS from libdbus-1.so.3 into one
 * process-wide table, filled at most once across threads. It also supplies the deleter that drops
 * messages through that table.
 */
#include "kv2d/linux/accessibility/dbus_library.h"

#include <dlfcn.h>

#include <mutex>

namespace kv2d::platform::accessibility {
namespace {

bool Load(DBusLibrary *functions) {
  void *library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) {
    return false;
  }
#define KV2D_DBUS_LOOKUP(name)                                                                                         \
  functions->name = reinterpret_cast<decltype(functions->name)>(dlsym(library, #name));                                \
  if (functions->name == nullptr) return false;
  KV2D_DBUS_FUNCTIONS(KV2D_DBUS_LOOKUP)
#undef KV2D_DBUS_LOOKUP
  return true;
}

} // namespace

const DBusLibrary *LoadDBus() {
  static DBusLibrary functions;
  static bool loaded = false;
  static std::once_flag once;
  // The lambda runs once, even if callers race. Every caller returns only after it has finished,
  // so each one sees the same value of loaded.
  std::call_once(once, [] { loaded = Load(&functions); });
  return loaded ? &functions : nullptr;
}

void MessageRelease::operator()(DBusMessage *message) const {
  if (message != nullptr) LoadDBus()->dbus_message_unref(message);
}

} // namespace kv2d::platform::accessibility
