// libdbus, as the accessibility module uses it: loaded at run time (dlopen)
// the first time it is needed, and never unloaded. Nothing else in the
// module calls dlopen or names a libdbus function but through this.
#pragma once

#include <dbus/dbus.h>

#include <memory>

namespace kv2d::platform::accessibility {

// The few functions of libdbus that the module uses, looked up when loaded.
#define KV2D_DBUS_FUNCTIONS(X)                                                                                         \
  X(dbus_error_init)                                                                                                   \
  X(dbus_error_free)                                                                                                   \
  X(dbus_parse_address)                                                                                                \
  X(dbus_address_entry_get_method)                                                                                     \
  X(dbus_address_entry_get_value)                                                                                      \
  X(dbus_address_entries_free)                                                                                         \
  X(dbus_bus_set_unique_name)                                                                                          \
  X(dbus_bus_get_unique_name)                                                                                          \
  X(dbus_bus_add_match)                                                                                                \
  X(dbus_connection_open_private)                                                                                      \
  X(dbus_connection_close)                                                                                             \
  X(dbus_connection_unref)                                                                                             \
  X(dbus_connection_set_exit_on_disconnect)                                                                            \
  X(dbus_connection_get_unix_fd)                                                                                       \
  X(dbus_connection_get_is_connected)                                                                                  \
  X(dbus_connection_read_write)                                                                                        \
  X(dbus_connection_dispatch)                                                                                          \
  X(dbus_connection_send)                                                                                              \
  X(dbus_connection_get_outgoing_size)                                                                                 \
  X(dbus_connection_set_max_received_size)                                                                             \
  X(dbus_connection_add_filter)                                                                                        \
  X(dbus_connection_set_watch_functions)                                                                               \
  X(dbus_watch_get_unix_fd)                                                                                            \
  X(dbus_watch_get_flags)                                                                                              \
  X(dbus_watch_get_enabled)                                                                                            \
  X(dbus_watch_handle)                                                                                                 \
  X(dbus_message_new_method_call)                                                                                      \
  X(dbus_message_new_method_return)                                                                                    \
  X(dbus_message_new_error)                                                                                            \
  X(dbus_message_new_signal)                                                                                           \
  X(dbus_message_demarshal)                                                                                            \
  X(dbus_message_unref)                                                                                                \
  X(dbus_message_set_auto_start)                                                                                       \
  X(dbus_message_get_type)                                                                                             \
  X(dbus_message_get_path)                                                                                             \
  X(dbus_message_get_interface)                                                                                        \
  X(dbus_message_get_member)                                                                                           \
  X(dbus_message_get_sender)                                                                                           \
  X(dbus_message_get_reply_serial)                                                                                     \
  X(dbus_message_get_no_reply)                                                                                         \
  X(dbus_message_has_signature)                                                                                        \
  X(dbus_message_iter_init)                                                                                            \
  X(dbus_message_iter_init_append)                                                                                     \
  X(dbus_message_iter_append_basic)                                                                                    \
  X(dbus_message_iter_open_container)                                                                                  \
  X(dbus_message_iter_close_container)                                                                                 \
  X(dbus_message_iter_get_arg_type)                                                                                    \
  X(dbus_message_iter_get_basic)                                                                                       \
  X(dbus_message_iter_next)                                                                                            \
  X(dbus_message_iter_recurse)

// One function pointer per name in KV2D_DBUS_FUNCTIONS, in list order. Each pointer is typed from
// the libdbus header's own declaration, so every call through the table is checked against the
// real prototype. Every field starts null. LoadDBus only returns a table in which every lookup
// succeeded, so callers use the fields without testing them. To use another libdbus function, add
// X(name) to the list. The field here and its dlsym lookup in Load both expand from that one
// entry.
struct DBusLibrary {
// For example, X(dbus_message_unref) becomes a field dbus_message_unref of type
// decltype(&::dbus_message_unref), set to nullptr. The leading :: makes decltype name the global
// libdbus function, not the class member of the same name that is being declared.
#define KV2D_DBUS_POINTER(name) decltype(&::name) name = nullptr;
  KV2D_DBUS_FUNCTIONS(KV2D_DBUS_POINTER)
#undef KV2D_DBUS_POINTER
};

// libdbus, loaded on the first call; null when it cannot be loaded. Safe to
// call from any thread.
const DBusLibrary *LoadDBus();

// What the module holds of libdbus, released with it. Only made once
// LoadDBus() has succeeded.
struct MessageRelease {
  // The deleter of Message. It drops one reference to the message through the loaded table, and
  // does nothing for null. It calls LoadDBus() each time and uses the result without a null test,
  // which is why Messages may only exist after a successful load.
  void operator()(DBusMessage *message) const;
};
using Message = std::unique_ptr<DBusMessage, MessageRelease>;

} // namespace kv2d::platform::accessibility
