// One connection to a bus, driven by the server's own loop without ever
// blocking on it: connecting refuses a listener that does not take the
// connection at once, the welcome (Hello) is awaited as any call is, and
// what is sent is written as the socket takes it.
#pragma once

#include <poll.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kv2d/linux/accessibility/calls.h"
#include "kv2d/linux/accessibility/dbus_library.h"

namespace kv2d::platform::accessibility {

class Connection {
public:
  using Handler = std::function<void(Connection &, DBusMessage *)>;
  using Socket = std::function<void(int fd, bool open)>;

  // Connects to the bus at address and says Hello (its answer awaited in
  // calls, as Awaited::kHello); every message that comes goes to handler.
  // socket hears of the connection's socket when opened and before it is
  // closed. Null when it cannot connect at once.
  static std::unique_ptr<Connection> Open(const std::string &address, Calls *calls, Handler handler, Socket socket);
  Connection(const Connection &) = delete;
  Connection &operator=(const Connection &) = delete;
  ~Connection();

  DBusConnection *get() const { return connection_; }
  int fd() const { return fd_; }
  // What the connection waits for: one pollfd per socket event libdbus
  // wants, and beside it the watch it is for.
  void Watches(std::vector<pollfd> *fds, std::vector<DBusWatch *> *watches) const;
  // Reads or writes what the socket allows at once for a watch (revents from
  // poll), then hands over what came. False once the bus has gone, or
  // stopped taking what we send.
  bool Handle(DBusWatch *watch, short revents);
  // Queues a message; false when it cannot be queued, or the bus takes in
  // nothing of what is already queued (then the connection is of no use).
  bool Send(DBusMessage *message, uint32_t *serial = nullptr);
  // Sends a call and awaits its answer from peer, with that signature.
  bool Call(Message call, Awaited what, const std::string &peer, const char *signature);
  // The bus's welcome came: our name on it.
  void Welcomed(const std::string &unique_name);
  const std::string &unique_name() const { return unique_name_; }

private:
  Connection() = default;
  static DBusHandlerResult Filter(DBusConnection *, DBusMessage *message, void *self);
  static dbus_bool_t AddWatch(DBusWatch *watch, void *self);
  static void RemoveWatch(DBusWatch *watch, void *self);
  std::vector<DBusWatch *> watches_;
  DBusConnection *connection_ = nullptr;
  int fd_ = -1;
  Calls *calls_ = nullptr;
  Handler handler_;
  Socket socket_;
  std::string unique_name_;
};

// The bus daemon itself, as a peer.
inline constexpr char kBusDaemon[] = "org.freedesktop.DBus";

} // namespace kv2d::platform::accessibility
