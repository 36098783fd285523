/*
 * Parses the launcher's status, bus names and the registry's Embed answer through Reader. Fields
 * Reader yields as std::optional come out empty when absent or of the wrong type. Both the GetAll
 * reply and the PropertiesChanged signal share ReadStatusEntries for their a{sv} dictionary.
 */
#include "kv2d/linux/accessibility/replies.h"

#include "kv2d/linux/accessibility/messages.h"

namespace kv2d::platform::accessibility {
namespace {

// Only the two known keys with boolean variants are kept; other entries are skipped. An absent key
// leaves its field empty, so the caller keeps the value it had.
void ReadStatusEntries(Reader dict, Status *status) {
  while (dict.type() == DBUS_TYPE_DICT_ENTRY) {
    std::optional<Reader> entry = dict.Enter(DBUS_TYPE_DICT_ENTRY);
    std::optional<std::string> key = entry->String();
    std::optional<Reader> variant = entry->Enter(DBUS_TYPE_VARIANT);
    std::optional<bool> on = variant ? variant->Bool() : std::nullopt;
    if (!key || !on) continue;
    if (*key == "IsEnabled") status->enabled = on;
    if (*key == "ScreenReaderEnabled") status->screen_reader = on;
  }
}

} // namespace

Status ReadStatus(DBusMessage *reply) {
  Status status;
  Reader body(reply);
  if (std::optional<Reader> dict = body.Enter(DBUS_TYPE_ARRAY)) ReadStatusEntries(*dict, &status);
  return status;
}

std::optional<Status> ReadStatusChange(DBusMessage *signal) {
  Reader body(signal);
  std::optional<std::string> interface = body.String();
  // An empty optional compares unequal to the string, so a signal without a leading string is
  // ignored too.
  if (interface != "org.a11y.Status") return std::nullopt;
  Status status;
  if (std::optional<Reader> dict = body.Enter(DBUS_TYPE_ARRAY)) ReadStatusEntries(*dict, &status);
  // Invalidated names carry no value, so they only set ask for the caller to read the status
  // again.
  if (std::optional<Reader> invalidated = body.Enter(DBUS_TYPE_ARRAY)) {
    while (invalidated->type() != DBUS_TYPE_INVALID) {
      std::optional<std::string> name = invalidated->String();
      if (name == "IsEnabled" || name == "ScreenReaderEnabled") status.ask = true;
    }
  }
  // Neither value was given. For example, a signal with an empty dictionary and an empty
  // invalidated list still sets ask.
  if (!status.enabled && !status.screen_reader) status.ask = true; // a change it did not tell
  return status;
}

std::optional<std::string> ReadString(DBusMessage *reply) {
  Reader body(reply);
  return body.String();
}

std::optional<std::pair<std::string, std::string>> ReadOwnerChange(DBusMessage *signal) {
  Reader body(signal);
  std::optional<std::string> name = body.String(), before = body.String(), after = body.String();
  if (!name || !before || !after) return std::nullopt;
  // The previous owner is dropped; an empty new owner means the name has none now.
  return std::pair{*name, *after};
}

std::optional<std::pair<std::string, std::string>> ReadDesktop(DBusMessage *reply) {
  Reader body(reply);
  std::optional<Reader> reference = body.Enter(DBUS_TYPE_STRUCT);
  if (!reference) return std::nullopt;
  std::optional<std::string> name = reference->String(), path = reference->String();
  if (!name || !path) return std::nullopt;
  return std::pair{*name, *path};
}

} // namespace kv2d::platform::accessibility
