// The calls the server makes and awaits: each goes to one peer, and its
// answer is taken only from that peer, for that call, with the signature
// asked for, and only until its time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kv2d/linux/accessibility/dbus_library.h"

namespace kv2d::platform::accessibility {

enum class Awaited : uint8_t {
  kHello,         // the bus's welcome: our unique name
  kLauncherOwner, // who runs the launcher (org.a11y.Bus)
  kStatus,        // the launcher's org.a11y.Status
  kAddress,       // the launcher's accessibility bus address
  kRegistryOwner, // who runs the registry
  kRegistryStart, // the registry started, when it did not run yet
  kEmbed,         // the registry's answer to our joining the desktop
};

using Clock = std::chrono::steady_clock;
inline constexpr std::chrono::milliseconds kCallLimit{3000};

struct Response {
  Awaited what;
  // The peer's method return, with the signature asked for; false for an
  // error, or a return of any other signature.
  bool ok = false;
};

class Calls {
public:
  // Records a call sent on `connection` (serial) to `peer`, whose return
  // must have `signature`.
  void Await(DBusConnection *connection, Awaited what, uint32_t serial, std::string peer, const char *signature,
             Clock::time_point now);
  // The call a message answers; nothing when it answers none of ours (a
  // reply from anyone else but the peer, or for a call we gave up on).
  std::optional<Response> Match(DBusConnection *connection, DBusMessage *message);
  bool Awaits(Awaited what) const;
  // The calls past their limit, forgotten: what each was, and where.
  std::vector<std::pair<Awaited, DBusConnection *>> Expired(Clock::time_point now);
  // Milliseconds until the nearest limit; -1 for none.
  int Timeout(Clock::time_point now) const;
  // A connection closed: its calls are answered never.
  void Forget(DBusConnection *connection);

private:
  struct Pending {
    DBusConnection *connection;
    Awaited what;
    uint32_t serial;
    std::string peer;
    const char *signature;
    Clock::time_point limit;
  };
  std::vector<Pending> pending_;
};

} // namespace kv2d::platform::accessibility
