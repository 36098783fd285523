#include "kv2d/linux/accessibility/server.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "kv2d/linux/accessibility/bus_address.h"
#include "kv2d/linux/accessibility/changes.h"
#include "kv2d/linux/accessibility/messages.h"
#include "kv2d/linux/accessibility/replies.h"

namespace kv2d::platform::accessibility {
namespace {

constexpr char kLauncher[] = "org.a11y.Bus";
constexpr char kLauncherPath[] = "/org/a11y/bus";
constexpr char kRegistry[] = "org.a11y.atspi.Registry";
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";

std::string Text(const char *value) { return value != nullptr ? value : ""; }

Message BusCall(const char *member, const char *argument) {
  const DBusLibrary &dbus = *LoadDBus();
  Message call(dbus.dbus_message_new_method_call(kBusDaemon, "/org/freedesktop/DBus", kBusDaemon, member));
  if (call) {
    Writer out(call.get());
    out.String(argument);
    if (std::strcmp(member, "StartServiceByName") == 0) out.Uint(0);
  }
  return call;
}

// The session bus: as the environment names it, else the user's bus in
// the runtime directory. Never one started for us.
std::string SessionAddress() {
  if (const char *given = std::getenv("DBUS_SESSION_BUS_ADDRESS"); given != nullptr && *given != '\0') {
    return given;
  }
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime != '/' ||
      std::strspn(runtime, "/abcdefghijklmnopqrstuvwxyz"
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-") != std::strlen(runtime)) {
    return {};
  }
  std::string path = std::string(runtime) + "/bus";
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) || status.st_uid != getuid()) return {};
  return "unix:path=" + path;
}

} // namespace

Server::Server(std::shared_ptr<EngineAndServer> shared, std::string root_address, std::string program)
    : shared_(std::move(shared)), root_address_(std::move(root_address)), program_(std::move(program)) {}

Server::~Server() {
  StopServing();
  if (session_) Retire(session_);
  retired_.clear();
}

bool Server::Stopping() { return shared_->handover.Lock()->stopping; }

void Server::Socket(int fd, bool open) {
  auto handover = shared_->handover.Lock();
  std::vector<int> &sockets = handover->sockets;
  if (!open) {
    std::erase(sockets, fd);
    return;
  }
  sockets.push_back(fd);
  if (handover->stopping) shutdown(fd, SHUT_RDWR);
}

void Server::Retire(std::unique_ptr<Connection> &connection) {
  if (!connection) return;
  calls_.Forget(connection->get());
  if (connection.get() == session_.get()) {
    session_ready_ = false;
    launcher_.clear();
    status_again_ = false;
    if (phase_ == Phase::kAddress) phase_ = Phase::kOff; // its answer will not come: asked again elsewhere
  }
  retired_.push_back(std::move(connection));
}

void Server::Run() {
  if (LoadDBus() == nullptr) {
    return;
  }
  OpenSession();
  while (!Stopping()) {
    Step();
    retired_.clear(); // out of their dispatch: closed now
    if (!session_ && !bus_ && !enabled_ && !screen_reader_) {
      break; // nothing left to watch
    }
    Wait();
  }
}

void Server::OpenSession() {
  session_ = Connection::Open(
      SessionAddress(), &calls_, [this](Connection &c, DBusMessage *m) { OnSession(c, m); },
      [this](int fd, bool open) { Socket(fd, open); });
  if (!session_) WithoutSession();
}

void Server::WithoutSession() {
  Retire(session_);
  // No session bus: an address given outright is served as it is.
  enabled_ = std::getenv("AT_SPI_BUS_ADDRESS") != nullptr;
}

void Server::SessionWelcomed() {
  const DBusLibrary &dbus = *LoadDBus();
  session_ready_ = true;
  // The launcher says when assistive technology is turned on or off, and
  // the bus says who runs the launcher. Neither call waits.
  dbus.dbus_bus_add_match(session_->get(),
                          "type='signal',sender='org.a11y.Bus',interface='org.freedesktop.DBus.Properties',"
                          "member='PropertiesChanged',path='/org/a11y/bus'",
                          nullptr);
  dbus.dbus_bus_add_match(session_->get(),
                          "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                          "member='NameOwnerChanged',arg0='org.a11y.Bus'",
                          nullptr);
  session_->Call(BusCall("GetNameOwner", kLauncher), Awaited::kLauncherOwner, kBusDaemon, "s");
}

void Server::Step() {
  bool want = enabled_ || screen_reader_;
  if (want && phase_ == Phase::kOff) {
    Serve();
  } else if (!want && phase_ != Phase::kOff) {
    StopServing();
  }
}

void Server::Wait() {
  std::vector<pollfd> fds{{shared_->wake_server.fd(), POLLIN, 0}};
  std::vector<DBusWatch *> watches{nullptr};
  std::vector<Connection *> owners{nullptr};
  for (Connection *c : {session_.get(), bus_.get()}) {
    if (c == nullptr) continue;
    c->Watches(&fds, &watches);
    owners.resize(fds.size(), c);
  }
  if (poll(fds.data(), fds.size(), calls_.Timeout(Clock::now())) < 0 && errno != EINTR) {
    // No way to wait (out of memory): leave the buses, and the thread ends.
    GiveUp();
    Retire(session_);
    return;
  }
  if (Stopping()) {
    return;
  }
  if ((fds[0].revents & POLLIN) != 0) {
    shared_->wake_server.Drain();
    Update();
  }
  for (size_t i = 1; i < fds.size(); ++i) {
    Connection *c = owners[i];
    // A connection retired by a message handled before stays open until
    // the next turn; it is not read any more.
    if (fds[i].revents == 0 || (c != session_.get() && c != bus_.get()) || c->Handle(watches[i], fds[i].revents)) {
      continue;
    }
    // The bus went away (or stopped taking what we send).
    if (c == session_.get()) {
      Retire(session_);
    } else {
      GiveUp();
    }
  }
  for (auto [what, connection] : calls_.Expired(Clock::now())) {
    if (what == Awaited::kHello && session_ && connection == session_->get()) {
      WithoutSession();
    } else if (what == Awaited::kHello && bus_ && connection == bus_->get()) {
      GiveUp();
    } else if (what == Awaited::kAddress) {
      ConnectBus(root_address_);
    } else if (what == Awaited::kStatus && status_again_) {
      status_again_ = false;
      AskStatus();
    }
  }
}

// ---- The session bus: the launcher's switch ----

// A message that answers one of the calls awaited on the connection (and
// only then true): the bus's welcome, with the name it gives us, goes on
// with welcomed, a refusal with refused; any other answer is the call's.
bool Server::TookAnswer(Connection &connection, DBusMessage *message, void (Server::*welcomed)(),
                        void (Server::*refused)()) {
  std::optional<Response> answer = calls_.Match(connection.get(), message);
  if (!answer) {
    return false;
  }
  if (answer->what != Awaited::kHello) {
    Answered(*answer, message);
  } else if (std::optional<std::string> name = answer->ok ? ReadString(message) : std::nullopt) {
    connection.Welcomed(*name);
    (this->*welcomed)();
  } else {
    (this->*refused)();
  }
  return true;
}

void Server::OnSession(Connection &connection, DBusMessage *message) {
  const DBusLibrary &dbus = *LoadDBus();
  if (TookAnswer(connection, message, &Server::SessionWelcomed, &Server::WithoutSession)) {
    return;
  }
  if (dbus.dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL) {
    return;
  }
  const std::string sender = Text(dbus.dbus_message_get_sender(message));
  const std::string member = Text(dbus.dbus_message_get_member(message));
  const std::string interface = Text(dbus.dbus_message_get_interface(message));
  if (sender == kBusDaemon && interface == kBusDaemon && member == "NameOwnerChanged") {
    auto change = ReadOwnerChange(message);
    if (change && change->first == kLauncher) {
      launcher_ = change->second;
      if (launcher_.empty()) {
        TakeStatus({false, false});
      } else {
        AskStatus();
      }
    }
    return;
  }
  // The launcher's own signal says what changed; anyone else's is not heard.
  if (!launcher_.empty() && sender == launcher_ && interface == kPropertiesInterface && member == "PropertiesChanged" &&
      Text(dbus.dbus_message_get_path(message)) == kLauncherPath) {
    if (std::optional<Status> status = ReadStatusChange(message)) {
      TakeStatus(*status);
      if (status->ask) AskStatus();
    }
  }
}

void Server::AskStatus() {
  if (!session_ready_ || launcher_.empty()) {
    return;
  }
  if (calls_.Awaits(Awaited::kStatus)) {
    status_again_ = true; // one call at a time, however many signals come
    return;
  }
  Message call(LoadDBus()->dbus_message_new_method_call(kLauncher, kLauncherPath, kPropertiesInterface, "GetAll"));
  if (!call) return;
  Writer(call.get()).String("org.a11y.Status");
  session_->Call(std::move(call), Awaited::kStatus, launcher_, "a{sv}");
}

void Server::TakeStatus(const Status &status) {
  if (status.enabled) enabled_ = *status.enabled;
  if (status.screen_reader) screen_reader_ = *status.screen_reader;
}

void Server::Answered(const Response &answer, DBusMessage *message) {
  const DBusLibrary &dbus = *LoadDBus();
  std::optional<std::string> text = answer.ok && answer.what != Awaited::kStatus && answer.what != Awaited::kEmbed &&
                                            answer.what != Awaited::kRegistryStart
                                        ? ReadString(message)
                                        : std::nullopt;
  switch (answer.what) {
  case Awaited::kHello: // taken by the connection's own handler
    break;
  case Awaited::kLauncherOwner:
    launcher_ = text.value_or("");
    if (launcher_.empty()) {
      TakeStatus({false, false}); // no launcher: nothing is on
    } else {
      AskStatus();
    }
    break;
  case Awaited::kStatus:
    if (answer.ok) TakeStatus(ReadStatus(message));
    if (status_again_) {
      status_again_ = false;
      AskStatus();
    }
    break;
  case Awaited::kAddress: ConnectBus(text && IsLocalBusAddress(*text) ? *text : root_address_); break;
  case Awaited::kRegistryOwner:
    if (!bus_ || phase_ != Phase::kServing) break;
    if (text) {
      Message embed(dbus.dbus_message_new_method_call(text->c_str(), kRootPath, "org.a11y.atspi.Socket", "Embed"));
      if (!embed) break;
      Writer out(embed.get());
      out.Container(DBUS_TYPE_STRUCT, nullptr, [&](Writer &s) {
        s.String(bus_->unique_name());
        s.ObjectPath(kRootPath);
      });
      bus_->Call(std::move(embed), Awaited::kEmbed, *text, "(so)");
    } else if (!calls_.Awaits(Awaited::kRegistryStart)) {
      // The registry does not run yet: the bus starts it, once.
      bus_->Call(BusCall("StartServiceByName", kRegistry), Awaited::kRegistryStart, kBusDaemon, "u");
    }
    break;
  case Awaited::kRegistryStart:
    if (bus_ && phase_ == Phase::kServing && answer.ok) {
      bus_->Call(BusCall("GetNameOwner", kRegistry), Awaited::kRegistryOwner, kBusDaemon, "s");
    }
    break;
  case Awaited::kEmbed:
    if (!answer.ok) break;
    if (auto desktop = ReadDesktop(message)) {
      names_.desktop_name = desktop->first;
      names_.desktop_path = desktop->second;
    }
    break;
  }
}

// ---- The accessibility bus ----

void Server::Serve() {
  if (const char *given = std::getenv("AT_SPI_BUS_ADDRESS"); given != nullptr && *given != '\0') {
    ConnectBus(given); // the user's own setting
  } else if (session_ready_ && !launcher_.empty()) {
    phase_ = Phase::kAddress;
    Message call(LoadDBus()->dbus_message_new_method_call(kLauncher, kLauncherPath, kLauncher, "GetAddress"));
    if (!session_->Call(std::move(call), Awaited::kAddress, launcher_, "s")) ConnectBus(root_address_);
  } else {
    ConnectBus(root_address_);
  }
}

void Server::ConnectBus(const std::string &address) {
  bus_ = Connection::Open(
      address, &calls_, [this](Connection &c, DBusMessage *m) { OnBus(c, m); },
      [this](int fd, bool open) { Socket(fd, open); });
  if (!bus_) {
    GiveUp();
    return;
  }
  phase_ = Phase::kWelcome;
}

void Server::OnBus(Connection &connection, DBusMessage *message) {
  const DBusLibrary &dbus = *LoadDBus();
  if (TookAnswer(connection, message, &Server::BeginServing, &Server::GiveUp)) {
    return;
  }
  if (dbus.dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
    CallContext context{tree_, names_, application_id_, *this};
    if (Message reply = Answer(message, context)) connection.Send(reply.get());
  }
}

void Server::BeginServing() {
  phase_ = Phase::kServing;
  tree_ = Tree();
  names_ = Names();
  names_.unique = bus_->unique_name();
  embedded_ = false;
  shared_->handover.Lock()->BeginServing();
  shared_->asked.store(true);
  shared_->wake_engine.Signal();
}

void Server::GiveUp() {
  StopServing();
  enabled_ = screen_reader_ = false; // served again when next turned on
}

void Server::StopServing() {
  shared_->handover.Lock()->StopServing();
  phase_ = Phase::kOff;
  tree_ = Tree();
  names_ = Names();
  embedded_ = false;
  Retire(bus_);
}

// Builds the tree from what was published and tells clients what changed.
void Server::Update() {
  if (phase_ != Phase::kServing) {
    return;
  }
  std::optional<Published> now = shared_->handover.Lock()->TakeToSend();
  if (!now) {
    return;
  }
  Tree next = BuildTree(*now, program_);
  if (!embedded_) {
    // The first tree: the application joins the desktop, and clients read
    // it when they come.
    tree_ = std::move(next);
    embedded_ = true;
    bus_->Call(BusCall("GetNameOwner", kRegistry), Awaited::kRegistryOwner, kBusDaemon, "s");
    return;
  }
  std::vector<Event> events = Changes(tree_, next);
  tree_ = std::move(next);
  for (const Event &event : events) {
    if (Message signal = EventMessage(event, tree_, names_)) bus_->Send(signal.get());
  }
}

// ---- What clients ask ----

void Server::Ask(AccessibleRequest request) {
  shared_->handover.Lock()->requests.push_back(request);
  // Wakes the engine's loop, which takes the requests in before its next
  // frame; while the program runs a loop of its own (a message box), they
  // wait for it.
  shared_->asked.store(true);
  shared_->wake_engine.Signal();
}

void Server::PressReturn(uint32_t window) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = window;
  key.key.state = SDL_PRESSED;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  key.key.keysym.sym = SDLK_RETURN;
  SDL_PushEvent(&key);
}

} // namespace kv2d::platform::accessibility
