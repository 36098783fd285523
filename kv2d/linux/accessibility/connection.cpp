/*
 * Wraps a private libdbus connection so that the server's poll loop drives it. Open probes unix
 * sockets without blocking, opens the connection, collects libdbus's watches, installs a filter
 * that passes every message to the handler, and sends Hello as an awaited call. Watches turns the
 * collected watches into pollfds, and Handle feeds poll's results back and dispatches. Send and
 * Call queue messages, and Call records each call in the shared Calls. The destructor forgets the
 * calls and reports the socket closed before closing.
 */
#include "kv2d/linux/accessibility/connection.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace kv2d::platform::accessibility {
namespace {

// What may wait unsent before the bus is taken to have stopped reading.
constexpr long kLargestOutgoing = 8L << 20;

// Whether a local socket takes a connection at once: a listener that does
// not accept (its queue full) would hold libdbus's blocking connect for
// ever. Addresses of other kinds are left to libdbus.
bool TakesConnectionsAtOnce(const DBusLibrary &dbus, const std::string &address) {
  DBusAddressEntry **entries = nullptr;
  int count = 0;
  // An address that libdbus cannot parse is refused.
  if (!dbus.dbus_parse_address(address.c_str(), &entries, &count, nullptr)) return false;
  bool takes = true;
  for (int i = 0; i < count && takes; ++i) {
    // Entries other than unix are not probed and pass.
    if (std::strcmp(dbus.dbus_address_entry_get_method(entries[i]), "unix") != 0) continue;
    const char *path = dbus.dbus_address_entry_get_value(entries[i], "path");
    const char *abstract = dbus.dbus_address_entry_get_value(entries[i], "abstract");
    const char *name = path != nullptr ? path : abstract;
    if (name == nullptr) continue;
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    size_t offset = abstract != nullptr && path == nullptr ? 1 : 0; // an abstract name starts with a 0 byte
    size_t length = std::strlen(name);
    // A name that will not fit sun_path, together with its offset and a terminating zero, refuses
    // the address.
    if (offset + length >= sizeof at.sun_path) {
      takes = false;
      break;
    }
    std::memcpy(at.sun_path + offset, name, length);
    // Non-blocking, so connecting to a local listener whose queue is full fails at once instead of
    // waiting.
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0) {
      takes = false;
      break;
    }
    // A path counts its terminating zero, an abstract name only its leading zero: /run/bus gives
    // offsetof plus 9, and abstract bus gives offsetof plus 4.
    socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + length + (offset == 0 ? 1 : 0));
    // The probe is closed at once; the first entry that fails ends the loop and refuses the whole
    // address.
    takes = connect(probe, reinterpret_cast<sockaddr *>(&at), size) == 0;
    close(probe);
  }
  dbus.dbus_address_entries_free(entries);
  return takes;
}

} // namespace

std::unique_ptr<Connection> Connection::Open(const std::string &address, Calls *calls, Handler handler, Socket socket) {
  const DBusLibrary &dbus = *LoadDBus();
  if (address.empty() || !TakesConnectionsAtOnce(dbus, address)) return nullptr;
  DBusError error;
  dbus.dbus_error_init(&error);
  DBusConnection *opened = dbus.dbus_connection_open_private(address.c_str(), &error);
  dbus.dbus_error_free(&error);
  if (opened == nullptr) return nullptr;
  // new, because the constructor is private.
  std::unique_ptr<Connection> connection(new Connection());
  connection->connection_ = opened;
  connection->calls_ = calls;
  connection->handler_ = std::move(handler);
  connection->socket_ = std::move(socket);
  dbus.dbus_connection_set_exit_on_disconnect(opened, FALSE);
  // Returning null from here on runs the destructor, which closes the connection; fd_ is still -1,
  // so socket hears nothing.
  if (!dbus.dbus_connection_set_watch_functions(opened, AddWatch, RemoveWatch, nullptr, connection.get(), nullptr)) {
    return nullptr;
  }
  if (!dbus.dbus_connection_get_unix_fd(opened, &connection->fd_) || connection->fd_ < 0) return nullptr;
  // socket hears of the fd only once it is known, and the destructor tells it of the close.
  connection->socket_(connection->fd_, true);
  dbus.dbus_connection_add_filter(opened, Filter, connection.get(), nullptr);
  Message hello(dbus.dbus_message_new_method_call(kBusDaemon, "/org/freedesktop/DBus", kBusDaemon, "Hello"));
  // The answer to Hello arrives later through Handle and the handler, like any awaited reply.
  if (!connection->Call(std::move(hello), Awaited::kHello, kBusDaemon, "s")) return nullptr;
  return connection;
}

Connection::~Connection() {
  const DBusLibrary &dbus = *LoadDBus();
  // Forgotten first, so that no later reply can match a pointer to a closed connection.
  if (calls_ != nullptr) calls_->Forget(connection_);
  if (fd_ >= 0 && socket_) socket_(fd_, false);
  dbus.dbus_connection_close(connection_);
  // Clearing the watch functions keeps libdbus from calling into this object once it is gone.
  dbus.dbus_connection_set_watch_functions(connection_, nullptr, nullptr, nullptr, nullptr, nullptr);
  dbus.dbus_connection_unref(connection_);
}

DBusHandlerResult Connection::Filter(DBusConnection *, DBusMessage *message, void *self) {
  auto *connection = static_cast<Connection *>(self);
  connection->handler_(*connection, message);
  // Calls that nobody answered get libdbus's UnknownMethod error.
  return LoadDBus()->dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL
             ? DBUS_HANDLER_RESULT_HANDLED
             : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

dbus_bool_t Connection::AddWatch(DBusWatch *watch, void *self) {
  static_cast<Connection *>(self)->watches_.push_back(watch);
  return TRUE;
}

void Connection::RemoveWatch(DBusWatch *watch, void *self) {
  std::erase(static_cast<Connection *>(self)->watches_, watch);
}

void Connection::Watches(std::vector<pollfd> *fds, std::vector<DBusWatch *> *watches) const {
  const DBusLibrary &dbus = *LoadDBus();
  for (DBusWatch *watch : watches_) {
    // Disabled watches get no pollfd, and each pollfd is pushed beside its watch, so the two
    // vectors stay index-aligned.
    if (!dbus.dbus_watch_get_enabled(watch)) continue;
    unsigned flags = dbus.dbus_watch_get_flags(watch);
    short events = static_cast<short>(((flags & DBUS_WATCH_READABLE) != 0 ? POLLIN : 0) |
                                      ((flags & DBUS_WATCH_WRITABLE) != 0 ? POLLOUT : 0));
    fds->push_back({dbus.dbus_watch_get_unix_fd(watch), events, 0});
    watches->push_back(watch);
  }
}

bool Connection::Handle(DBusWatch *watch, short revents) {
  const DBusLibrary &dbus = *LoadDBus();
  // A watch handled earlier in the same wake may have taken this one away.
  if (std::find(watches_.begin(), watches_.end(), watch) != watches_.end()) {
    // Turns poll's results back into libdbus flags: POLLIN with POLLHUP gives READABLE with
    // HANGUP.
    unsigned flags =
        ((revents & POLLIN) != 0 ? DBUS_WATCH_READABLE : 0) | ((revents & POLLOUT) != 0 ? DBUS_WATCH_WRITABLE : 0) |
        ((revents & POLLHUP) != 0 ? DBUS_WATCH_HANGUP : 0) | ((revents & POLLERR) != 0 ? DBUS_WATCH_ERROR : 0);
    dbus.dbus_watch_handle(watch, flags);
  }
  // Dispatches everything that was read, each message passing through Filter, even when the watch
  // itself was gone.
  while (dbus.dbus_connection_dispatch(connection_) == DBUS_DISPATCH_DATA_REMAINS) {
  }
  // 8L << 20 is 8 MiB; more than that still queued makes the connection count as dead.
  return dbus.dbus_connection_get_is_connected(connection_) &&
         dbus.dbus_connection_get_outgoing_size(connection_) <= kLargestOutgoing;
}

bool Connection::Send(DBusMessage *message, uint32_t *serial) {
  const DBusLibrary &dbus = *LoadDBus();
  // A null message gives false, so a failed message constructor can be passed straight in; nothing
  // more is queued past the limit.
  if (message == nullptr || dbus.dbus_connection_get_outgoing_size(connection_) > kLargestOutgoing) return false;
  dbus_uint32_t sent = 0;
  if (!dbus.dbus_connection_send(connection_, message, &sent)) return false;
  if (serial != nullptr) *serial = sent;
  return true;
}

bool Connection::Call(Message call, Awaited what, const std::string &peer, const char *signature) {
  if (!call) return false;
  const DBusLibrary &dbus = *LoadDBus();
  dbus.dbus_message_set_auto_start(call.get(), FALSE); // never start a service just to ask it
  uint32_t serial = 0;
  if (!Send(call.get(), &serial)) return false;
  // Only a call that was queued is recorded; calls_ must be set, as Open does.
  calls_->Await(connection_, what, serial, peer, signature, Clock::now());
  return true;
}

void Connection::Welcomed(const std::string &unique_name) {
  unique_name_ = unique_name;
  LoadDBus()->dbus_bus_set_unique_name(connection_, unique_name_.c_str());
}

} // namespace kv2d::platform::accessibility
