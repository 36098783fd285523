// What the server reads from others' messages: the launcher's status (in
// its answer and its signal), the names and the address it answers with,
// the registry's answer to our joining the desktop. Each value is taken
// only with the type it must have.
#pragma once

#include <optional>
#include <string>

#include "kv2d/linux/accessibility/dbus_library.h"

namespace kv2d::platform::accessibility {

struct Status {
  std::optional<bool> enabled, screen_reader;
  bool ask = false; // the signal said they changed without saying to what
};

// The answer to Properties.GetAll("org.a11y.Status"): a{sv}.
Status ReadStatus(DBusMessage *reply);
// A PropertiesChanged signal (sa{sv}as); nothing when not org.a11y.Status's.
std::optional<Status> ReadStatusChange(DBusMessage *signal);
// The one string of an answer (s): a name, an address.
std::optional<std::string> ReadString(DBusMessage *reply);
// NameOwnerChanged (sss): the name and its new owner.
std::optional<std::pair<std::string, std::string>> ReadOwnerChange(DBusMessage *signal);
// Socket.Embed's answer ((so)): the desktop's bus name and path.
std::optional<std::pair<std::string, std::string>> ReadDesktop(DBusMessage *reply);

} // namespace kv2d::platform::accessibility
