/*
 * Keeps the calls that still await an answer, each with a deadline kCallLimit after it was sent.
 * Match consumes the entry that a reply belongs to, and Expired removes and reports those past
 * their deadline. Timeout tells the poll loop how long it may sleep, and Forget drops the calls of
 * a closed connection.
 */
#include "kv2d/linux/accessibility/calls.h"

#include <algorithm>
#include <cstring>

namespace kv2d::platform::accessibility {

void Calls::Await(DBusConnection *connection, Awaited what, uint32_t serial, std::string peer, const char *signature,
                  Clock::time_point now) {
  pending_.push_back({connection, what, serial, std::move(peer), signature, now + kCallLimit});
}

std::optional<Response> Calls::Match(DBusConnection *connection, DBusMessage *message) {
  const DBusLibrary &dbus = *LoadDBus();
  int type = dbus.dbus_message_get_type(message);
  // Signals and method calls never answer a call.
  if (type != DBUS_MESSAGE_TYPE_METHOD_RETURN && type != DBUS_MESSAGE_TYPE_ERROR) return std::nullopt;
  uint32_t serial = dbus.dbus_message_get_reply_serial(message);
  const char *sender = dbus.dbus_message_get_sender(message);
  auto found = std::find_if(pending_.begin(), pending_.end(), [&](const Pending &p) {
    // A reply must come from exactly the peer named at Await; one without a sender matches
    // nothing.
    return p.connection == connection && p.serial == serial && sender != nullptr && p.peer == sender;
  });
  if (found == pending_.end()) return std::nullopt;
  // An error, or a return with another signature, still consumes the call, with ok false.
  Response answer{found->what, type == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
                                   dbus.dbus_message_has_signature(message, found->signature)};
  pending_.erase(found);
  return answer;
}

bool Calls::Awaits(Awaited what) const {
  return std::any_of(pending_.begin(), pending_.end(), [what](const Pending &p) { return p.what == what; });
}

std::vector<std::pair<Awaited, DBusConnection *>> Calls::Expired(Clock::time_point now) {
  std::vector<std::pair<Awaited, DBusConnection *>> expired;
  std::erase_if(pending_, [&](const Pending &p) {
    // A limit equal to now counts as expired.
    if (p.limit > now) return false;
    expired.emplace_back(p.what, p.connection);
    return true;
  });
  return expired;
}

int Calls::Timeout(Clock::time_point now) const {
  int timeout = -1;
  for (const Pending &p : pending_) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(p.limit - now).count();
    // Rounding up keeps poll from waking just before a limit: 0.2 ms left waits 1 ms, and a limit
    // already past gives 0.
    int ms = static_cast<int>(std::clamp<decltype(left)>(left, 0, kCallLimit.count()));
    if (timeout < 0 || ms < timeout) timeout = ms;
  }
  return timeout;
}

void Calls::Forget(DBusConnection *connection) {
  std::erase_if(pending_, [connection](const Pending &p) { return p.connection == connection; });
}

} // namespace kv2d::platform::accessibility
