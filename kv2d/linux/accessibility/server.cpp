// Assistive technology on Linux: a small AT-SPI2 server of our own, spoken
// over libdbus. It is a module of its own, which the engine loads (dlopen)
// only once the desktop runs an accessibility bus, and it loads libdbus in
// turn. It lives on a thread of its own that sleeps on its bus connections,
// so it answers clients while the program is busy or a message box runs its
// own loop, and costs nothing while nobody asks.
//
// What it serves is what the engine publishes after each frame (controls,
// texts drawn, the keyboard focus) and the open message box, which the
// program's window system announces through an SDL hint (see
// linux_desktop/open_alert.h). What clients ask of a control comes back to
// the engine as requests, carried out in the next frame as the keyboard
// would; the OK of a box is pressed with the box's own Return key.
#include "kv2d/linux/accessibility_server.h"

#include <dbus/dbus.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "kv2d/version.h"
#include "linux_desktop/open_alert.h"

namespace kv2d::platform {
namespace {

// The few functions of libdbus that the server uses, looked up when loaded.
#define KV2D_DBUS_FUNCTIONS(X)                                                                                         \
  X(dbus_error_init)                                                                                                   \
  X(dbus_error_free)                                                                                                   \
  X(dbus_error_is_set)                                                                                                 \
  X(dbus_bus_get_private)                                                                                              \
  X(dbus_bus_register)                                                                                                 \
  X(dbus_bus_get_unique_name)                                                                                          \
  X(dbus_bus_add_match)                                                                                                \
  X(dbus_connection_open_private)                                                                                      \
  X(dbus_connection_close)                                                                                             \
  X(dbus_connection_unref)                                                                                             \
  X(dbus_connection_set_exit_on_disconnect)                                                                            \
  X(dbus_connection_get_unix_fd)                                                                                       \
  X(dbus_connection_read_write)                                                                                        \
  X(dbus_connection_dispatch)                                                                                          \
  X(dbus_connection_send)                                                                                              \
  X(dbus_connection_flush)                                                                                             \
  X(dbus_connection_send_with_reply_and_block)                                                                         \
  X(dbus_connection_add_filter)                                                                                        \
  X(dbus_message_new_method_call)                                                                                      \
  X(dbus_message_new_method_return)                                                                                    \
  X(dbus_message_new_error)                                                                                            \
  X(dbus_message_new_signal)                                                                                           \
  X(dbus_message_unref)                                                                                                \
  X(dbus_message_set_auto_start)                                                                                       \
  X(dbus_message_get_type)                                                                                             \
  X(dbus_message_get_path)                                                                                             \
  X(dbus_message_get_interface)                                                                                        \
  X(dbus_message_get_member)                                                                                           \
  X(dbus_message_get_reply_serial)                                                                                     \
  X(dbus_message_get_no_reply)                                                                                         \
  X(dbus_message_iter_init)                                                                                            \
  X(dbus_message_iter_init_append)                                                                                     \
  X(dbus_message_iter_append_basic)                                                                                    \
  X(dbus_message_iter_open_container)                                                                                  \
  X(dbus_message_iter_close_container)                                                                                 \
  X(dbus_message_iter_get_arg_type)                                                                                    \
  X(dbus_message_iter_get_basic)                                                                                       \
  X(dbus_message_iter_next)                                                                                            \
  X(dbus_message_iter_recurse)

struct Bus {
#define KV2D_DBUS_POINTER(name) decltype(&::name) name = nullptr;
  KV2D_DBUS_FUNCTIONS(KV2D_DBUS_POINTER)
#undef KV2D_DBUS_POINTER

  // Loaded once for the process and never unloaded.
  bool Load() {
    void *library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (library == nullptr) {
      return false;
    }
#define KV2D_DBUS_LOOKUP(name)                                                                                         \
  name = reinterpret_cast<decltype(name)>(dlsym(library, #name));                                                      \
  if (name == nullptr) return false;
    KV2D_DBUS_FUNCTIONS(KV2D_DBUS_LOOKUP)
#undef KV2D_DBUS_LOOKUP
    return true;
  }
};

constexpr const char *kPathPrefix = "/org/a11y/atspi/accessible/";
constexpr const char *kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char *kNullPath = "/org/a11y/atspi/null";
constexpr const char *kCachePath = "/org/a11y/atspi/cache";
constexpr const char *kAccessible = "org.a11y.atspi.Accessible";
constexpr const char *kComponent = "org.a11y.atspi.Component";
constexpr const char *kAction = "org.a11y.atspi.Action";
constexpr const char *kValue = "org.a11y.atspi.Value";
constexpr const char *kText = "org.a11y.atspi.Text";
constexpr const char *kApplication = "org.a11y.atspi.Application";
constexpr const char *kProperties = "org.freedesktop.DBus.Properties";
constexpr const char *kEventObject = "org.a11y.atspi.Event.Object";
constexpr int kCallMilliseconds = 1000;

// Roles and states, numbered as AT-SPI2 numbers them.
enum Role : uint32_t {
  kRoleAlert = 2,
  kRoleFrame = 23,
  kRoleLabel = 29,
  kRolePushButton = 43,
  kRoleScrollBar = 48,
  kRoleApplication = 75,
};
enum State : uint32_t {
  kActive = 1,
  kEnabled = 8,
  kFocusable = 11,
  kFocused = 12,
  kHorizontal = 14,
  kModal = 16,
  kSensitive = 24,
  kShowing = 25,
  kVisible = 30,
};

enum class Kind : uint8_t { kApplication, kFrame, kButton, kScrollBar, kText, kAlert, kAlertText, kAlertButton };

struct Item {
  Kind kind = Kind::kText;
  std::string parent;                // path
  std::vector<std::string> children; // paths
  int index = 0;                     // in the parent
  std::string name, description;
  SDL_Rect screen{}; // device pixels on the screen
  int32_t control = -1;
  double value = 0, minimum = 0, maximum = 0;
  bool focused = false, active = false;
};

struct Tree {
  std::map<std::string, Item> items;
  std::string focus; // path of the focused item
};

// What the engine's thread hands over, under the lock.
struct Published {
  std::vector<AccessibleNode> nodes;
  std::string title;
  SDL_Rect window{};
  bool window_active = false;
  std::optional<linux_desktop::OpenAlert> alert;
  SDL_Rect alert_window{};
};

uint32_t RoleOf(Kind kind) {
  switch (kind) {
  case Kind::kApplication: return kRoleApplication;
  case Kind::kFrame: return kRoleFrame;
  case Kind::kButton:
  case Kind::kAlertButton: return kRolePushButton;
  case Kind::kScrollBar: return kRoleScrollBar;
  case Kind::kText:
  case Kind::kAlertText: return kRoleLabel;
  case Kind::kAlert: return kRoleAlert;
  }
  return 0;
}

const char *RoleName(Kind kind) {
  switch (RoleOf(kind)) {
  case kRoleApplication: return "application";
  case kRoleFrame: return "frame";
  case kRolePushButton: return "push button";
  case kRoleScrollBar: return "scroll bar";
  case kRoleLabel: return "label";
  case kRoleAlert: return "alert";
  default: return "unknown";
  }
}

bool HasAction(Kind kind) { return kind == Kind::kButton || kind == Kind::kAlertButton; }
bool HasText(Kind kind) { return kind == Kind::kText || kind == Kind::kAlertText; }

std::vector<const char *> InterfacesOf(Kind kind) {
  std::vector<const char *> list{kAccessible};
  if (kind == Kind::kApplication) {
    list.push_back(kApplication);
    return list;
  }
  list.push_back(kComponent);
  if (HasAction(kind)) list.push_back(kAction);
  if (kind == Kind::kScrollBar) list.push_back(kValue);
  if (HasText(kind)) list.push_back(kText);
  return list;
}

std::array<uint32_t, 2> StatesOf(const Item &item) {
  std::array<uint32_t, 2> bits{};
  auto set = [&bits](uint32_t state) { bits[state / 32] |= 1u << (state % 32); };
  if (item.kind == Kind::kApplication) {
    return bits;
  }
  for (uint32_t state : {kEnabled, kSensitive, kShowing, kVisible}) set(state);
  switch (item.kind) {
  case Kind::kFrame:
    if (item.active) set(kActive);
    break;
  case Kind::kAlert:
    set(kActive);
    set(kModal);
    break;
  case Kind::kScrollBar:
    set(kHorizontal);
    [[fallthrough]];
  case Kind::kButton:
  case Kind::kAlertButton:
    set(kFocusable);
    if (item.focused) set(kFocused);
    break;
  default:
    break;
  }
  return bits;
}

// Characters (code points) of UTF-8 text.
size_t CharacterCount(const std::string &text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// The byte where character `index` begins (the end for one past the last).
size_t ByteOfCharacter(const std::string &text, long index) {
  if (index <= 0) return 0;
  long seen = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++seen == index) return i;
  }
  return text.size();
}

std::string Characters(const std::string &text, long from, long to) {
  long count = static_cast<long>(CharacterCount(text));
  if (to < 0 || to > count) to = count;
  from = std::clamp(from, 0L, to);
  size_t begin = ByteOfCharacter(text, from), end = ByteOfCharacter(text, to);
  return text.substr(begin, end - begin);
}

std::string ProgramName() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "program";
  std::string name(path, static_cast<size_t>(n));
  return name.substr(name.rfind('/') + 1);
}

} // namespace

class Server final : public AccessibilityServer {
public:
  Server(SDL_Window *window, std::string root_address) : window(window), root_address(std::move(root_address)) {}
  ~Server() override;
  bool Begin();
  bool wanted() const override { return serving.load(std::memory_order_relaxed); }
  void Publish(std::vector<AccessibleNode> nodes) override;
  std::vector<AccessibleRequest> TakeRequests() override;
  intptr_t WakeHandle() const override { return wake_engine[0]; }

  SDL_Window *window = nullptr;
  std::string root_address; // from the X root window, read when started
  std::string program = ProgramName();

  std::thread thread;
  int wake[2] = {-1, -1};        // wakes the server's thread
  int wake_engine[2] = {-1, -1}; // wakes the engine's wait
  std::atomic<bool> serving{false}, stopping{false};
  std::atomic<bool> asked{false}; // requests wait for the engine

  std::mutex mutex; // guards what follows
  Published published;
  bool changed = false;
  std::vector<AccessibleRequest> requests;

  // The server's own, on its thread.
  Bus bus;
  DBusConnection *session = nullptr;
  DBusConnection *a11y = nullptr;
  std::string unique_name;
  std::string desktop_name, desktop_path = kNullPath;
  dbus_uint32_t embed_serial = 0;
  bool enabled = false, screen_reader = false;
  int32_t application_id = 0;
  Tree tree;

  void Run();
  void AskStatus();
  void Serve();
  void Embed();
  void StopServing();
  void Dispatch(DBusConnection *connection);
  DBusHandlerResult Handle(DBusConnection *connection, DBusMessage *message);
  void HandleCall(DBusMessage *message);
  void Update();
  void Wake();
  void Ask(AccessibleRequest request);
  static void AlertHintChanged(void *userdata, const char *, const char *, const char *value);

  // Writing messages.
  void AppendString(DBusMessageIter *it, const std::string &s);
  void AppendInt(DBusMessageIter *it, int32_t v);
  void AppendUint(DBusMessageIter *it, uint32_t v);
  void AppendDouble(DBusMessageIter *it, double v);
  void AppendBool(DBusMessageIter *it, bool v);
  void AppendReference(DBusMessageIter *it, const std::string &path);
  template <typename Body> void AppendContainer(DBusMessageIter *it, int type, const char *signature, Body body);
  bool AppendProperty(DBusMessageIter *it, const Item &item, const std::string &path, const std::string &interface,
                      const std::string &name);
  void AppendCacheItem(DBusMessageIter *it, const std::string &path, const Item &item);
  void Emit(const std::string &path, const char *interface, const char *member, const char *detail, int32_t one,
            int32_t two, char kind, const std::string &text = {}, double number = 0);
  void Send(DBusMessage *message);
  void Reply(DBusMessage *call, const std::function<void(DBusMessageIter *)> &body);
  void Fail(DBusMessage *call, const char *error, const char *text);
};

// ---- The engine's side ----

// The program's window system opened or closed a message box.
void Server::AlertHintChanged(void *userdata, const char *, const char *, const char *value) {
  auto *state = static_cast<Server *>(userdata);
  std::optional<linux_desktop::OpenAlert> alert = linux_desktop::ReadAlert(value);
  SDL_Rect box{};
  if (alert) {
    if (SDL_Window *window = SDL_GetWindowFromID(alert->window)) {
      SDL_GetWindowPosition(window, &box.x, &box.y);
      SDL_GetWindowSize(window, &box.w, &box.h);
    }
  }
  {
    std::lock_guard lock(state->mutex);
    state->published.alert = std::move(alert);
    state->published.alert_window = box;
    state->changed = true;
  }
  state->Wake();
}

bool Server::Begin() {
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    return false;
  }
  if (pipe2(wake_engine, O_CLOEXEC | O_NONBLOCK) != 0) {
    return false;
  }
  // Signals stay the engine's: a SIGTERM taken by the server's thread would
  // not end the engine's sleep.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  bool started = true;
  try {
    thread = std::thread([this] { Run(); });
  } catch (const std::system_error &) {
    started = false; // no thread to be had: no server
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!started) {
    return false;
  }
  SDL_AddHintCallback(linux_desktop::kOpenAlertHint, AlertHintChanged, this);
  return true;
}

Server::~Server() {
  SDL_DelHintCallback(linux_desktop::kOpenAlertHint, AlertHintChanged, this);
  stopping = true;
  if (thread.joinable()) {
    Wake();
    thread.join();
  }
  for (int fd : {wake[0], wake[1], wake_engine[0], wake_engine[1]}) {
    if (fd >= 0) close(fd);
  }
}

void Server::Publish(std::vector<AccessibleNode> nodes) {
  if (!wanted()) {
    return;
  }
  Published next;
  next.nodes = std::move(nodes);
  const char *title = SDL_GetWindowTitle(window);
  next.title = title != nullptr ? title : "";
  SDL_GetWindowPosition(window, &next.window.x, &next.window.y);
  SDL_GetWindowSize(window, &next.window.w, &next.window.h);
  next.window_active = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  {
    std::lock_guard lock(mutex);
    Published &now = published;
    if (now.nodes.size() == next.nodes.size() && now.title == next.title &&
        std::memcmp(&now.window, &next.window, sizeof next.window) == 0 && now.window_active == next.window_active &&
        std::equal(now.nodes.begin(), now.nodes.end(), next.nodes.begin(),
                   [](const AccessibleNode &a, const AccessibleNode &b) {
                     return a.role == b.role && a.control == b.control && a.name == b.name &&
                            std::memcmp(&a.box, &b.box, sizeof a.box) == 0 && a.value == b.value &&
                            a.minimum == b.minimum && a.maximum == b.maximum && a.focused == b.focused;
                   })) {
      return; // a frame like the last one tells clients nothing new
    }
    next.alert = std::move(now.alert);
    next.alert_window = now.alert_window;
    now = std::move(next);
    changed = true;
  }
  Wake();
}

std::vector<AccessibleRequest> Server::TakeRequests() {
  // Called before every frame: while nobody asked, it costs one atomic
  // load. The pipe is drained before the requests are taken, and a request
  // is queued before its byte is written, so none is left without a byte
  // to wake the engine for it.
  std::vector<AccessibleRequest> taken;
  if (asked.load()) {
    asked.store(false);
    char drain[64];
    while (read(wake_engine[0], drain, sizeof drain) > 0) {
    }
    std::lock_guard lock(mutex);
    taken.swap(requests);
  }
  return taken;
}


// ---- The server's thread ----

void Server::Wake() {
  char one = 1;
  ssize_t written = write(wake[1], &one, 1);
  (void)written; // a full pipe has woken the thread already
}

void Server::Ask(AccessibleRequest request) {
  {
    std::lock_guard lock(mutex);
    requests.push_back(request);
  }
  // Wakes the engine's loop, which takes the requests in before its next
  // frame; while the program runs a loop of its own (a message box), they
  // wait for it.
  char one = 1;
  ssize_t written = write(wake_engine[1], &one, 1);
  (void)written; // a full pipe has woken the engine already
  asked.store(true);
}

void Server::Run() {
  if (!bus.Load()) {
    return;
  }
  DBusError error;
  bus.dbus_error_init(&error);
  session = bus.dbus_bus_get_private(DBUS_BUS_SESSION, &error);
  bus.dbus_error_free(&error);
  if (session != nullptr) {
    bus.dbus_connection_set_exit_on_disconnect(session, FALSE);
    bus.dbus_connection_add_filter(
        session,
        [](DBusConnection *c, DBusMessage *m, void *self) { return static_cast<Server *>(self)->Handle(c, m); },
        this, nullptr);
    // The launcher says when assistive technology is turned on or off.
    bus.dbus_bus_add_match(session,
                           "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
                           "path='/org/a11y/bus'",
                           nullptr);
    AskStatus();
  } else {
    // No session bus: an address given outright is served as it is.
    enabled = std::getenv("AT_SPI_BUS_ADDRESS") != nullptr;
  }

  while (!stopping) {
    if ((enabled || screen_reader) && a11y == nullptr) {
      Serve();
    } else if (!enabled && !screen_reader && a11y != nullptr) {
      StopServing();
    }
    if (session == nullptr && a11y == nullptr) {
      break;
    }
    pollfd fds[3];
    DBusConnection *owners[3] = {nullptr, nullptr, nullptr};
    nfds_t n = 0;
    fds[n++] = {wake[0], POLLIN, 0};
    for (DBusConnection *c : {session, a11y}) {
      int fd = -1;
      if (c != nullptr && bus.dbus_connection_get_unix_fd(c, &fd) && fd >= 0) {
        owners[n] = c;
        fds[n++] = {fd, POLLIN, 0};
      }
    }
    if (poll(fds, n, -1) < 0 && errno != EINTR) {
      break;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      char drain[64];
      while (read(wake[0], drain, sizeof drain) > 0) {
      }
      Update();
    }
    for (nfds_t i = 1; i < n; ++i) {
      if (fds[i].revents != 0) {
        Dispatch(owners[i]);
      }
    }
  }
  StopServing();
  if (session != nullptr) {
    bus.dbus_connection_close(session);
    bus.dbus_connection_unref(session);
    session = nullptr;
  }
}

void Server::Dispatch(DBusConnection *connection) {
  if (!bus.dbus_connection_read_write(connection, 0)) {
    // The bus went away.
    if (connection == a11y) {
      StopServing();
      enabled = screen_reader = false;
    } else {
      bus.dbus_connection_close(session);
      bus.dbus_connection_unref(session);
      session = nullptr;
    }
    return;
  }
  while (bus.dbus_connection_dispatch(connection) == DBUS_DISPATCH_DATA_REMAINS) {
  }
  bus.dbus_connection_flush(connection);
}

void Server::AskStatus() {
  DBusMessage *call = bus.dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", kProperties, "GetAll");
  if (call == nullptr) return;
  bus.dbus_message_set_auto_start(call, FALSE); // never start a launcher just to ask
  DBusMessageIter it;
  bus.dbus_message_iter_init_append(call, &it);
  AppendString(&it, "org.a11y.Status");
  DBusError error;
  bus.dbus_error_init(&error);
  DBusMessage *reply = bus.dbus_connection_send_with_reply_and_block(session, call, kCallMilliseconds, &error);
  bus.dbus_error_free(&error);
  bus.dbus_message_unref(call);
  if (reply == nullptr) return;
  DBusMessageIter args, entries;
  if (bus.dbus_message_iter_init(reply, &args) && bus.dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) {
    bus.dbus_message_iter_recurse(&args, &entries);
    while (bus.dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY) {
      DBusMessageIter entry, variant;
      bus.dbus_message_iter_recurse(&entries, &entry);
      const char *key = nullptr;
      bus.dbus_message_iter_get_basic(&entry, &key);
      bus.dbus_message_iter_next(&entry);
      bus.dbus_message_iter_recurse(&entry, &variant);
      if (bus.dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN) {
        dbus_bool_t on = FALSE;
        bus.dbus_message_iter_get_basic(&variant, &on);
        if (std::strcmp(key, "IsEnabled") == 0) enabled = on;
        if (std::strcmp(key, "ScreenReaderEnabled") == 0) screen_reader = on;
      }
      bus.dbus_message_iter_next(&entries);
    }
  }
  bus.dbus_message_unref(reply);
}

void Server::Serve() {
  std::string address;
  if (const char *given = std::getenv("AT_SPI_BUS_ADDRESS"); given != nullptr && *given != '\0') {
    address = given;
  } else if (session != nullptr) {
    DBusMessage *call = bus.dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    if (call != nullptr) {
      bus.dbus_message_set_auto_start(call, FALSE);
      DBusError error;
      bus.dbus_error_init(&error);
      DBusMessage *reply = bus.dbus_connection_send_with_reply_and_block(session, call, kCallMilliseconds, &error);
      bus.dbus_error_free(&error);
      bus.dbus_message_unref(call);
      DBusMessageIter it;
      if (reply != nullptr && bus.dbus_message_iter_init(reply, &it) &&
          bus.dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) {
        const char *text = nullptr;
        bus.dbus_message_iter_get_basic(&it, &text);
        address = text;
      }
      if (reply != nullptr) bus.dbus_message_unref(reply);
    }
  }
  if (address.empty()) address = root_address;
  if (address.empty()) {
    enabled = screen_reader = false;
    return;
  }
  DBusError error;
  bus.dbus_error_init(&error);
  a11y = bus.dbus_connection_open_private(address.c_str(), &error);
  if (a11y != nullptr && !bus.dbus_bus_register(a11y, &error)) {
    bus.dbus_connection_close(a11y);
    bus.dbus_connection_unref(a11y);
    a11y = nullptr;
  }
  bus.dbus_error_free(&error);
  if (a11y == nullptr) {
    enabled = screen_reader = false; // served again when next turned on
    return;
  }
  bus.dbus_connection_set_exit_on_disconnect(a11y, FALSE);
  unique_name = bus.dbus_bus_get_unique_name(a11y);
  bus.dbus_connection_add_filter(
      a11y, [](DBusConnection *c, DBusMessage *m, void *self) { return static_cast<Server *>(self)->Handle(c, m); },
      this, nullptr);
  serving = true;
  embed_serial = 0;
  // The application joins the desktop once the engine has described a
  // frame, so that clients find it whole.
  Ask({AccessibleRequest::Kind::kDescribe, 0, 0});
}

void Server::Embed() {
  // The registry puts the application on the desktop; its answer names the
  // desktop, our root's parent.
  DBusMessage *embed = bus.dbus_message_new_method_call("org.a11y.atspi.Registry", kRootPath,
                                                        "org.a11y.atspi.Socket", "Embed");
  if (embed == nullptr) return;
  DBusMessageIter it;
  bus.dbus_message_iter_init_append(embed, &it);
  AppendContainer(&it, DBUS_TYPE_STRUCT, nullptr, [&](DBusMessageIter *s) {
    AppendString(s, unique_name);
    bus.dbus_message_iter_append_basic(s, DBUS_TYPE_OBJECT_PATH, &kRootPath);
  });
  bus.dbus_connection_send(a11y, embed, &embed_serial);
  bus.dbus_message_unref(embed);
}

void Server::StopServing() {
  serving = false;
  tree = Tree();
  {
    // Served again, the engine's next frame is new to the server.
    std::lock_guard lock(mutex);
    published.nodes.clear();
    published.title.clear();
  }
  if (a11y != nullptr) {
    bus.dbus_connection_close(a11y);
    bus.dbus_connection_unref(a11y);
    a11y = nullptr;
  }
}

// Builds the tree from what was published and tells clients what changed.
void Server::Update() {
  if (a11y == nullptr) return;
  Published now;
  {
    std::lock_guard lock(mutex);
    if (!changed) return;
    changed = false;
    now = published;
  }
  Tree next;
  Item &root = next.items[kRootPath];
  root.kind = Kind::kApplication;
  root.name = program;
  const std::string frame_path = std::string(kPathPrefix) + "frame";
  root.children.push_back(frame_path);
  Item &frame = next.items[frame_path];
  frame.kind = Kind::kFrame;
  frame.parent = kRootPath;
  frame.name = now.title;
  frame.screen = now.window;
  frame.active = now.window_active && !now.alert;
  for (const AccessibleNode &node : now.nodes) {
    std::string path = kPathPrefix;
    if (node.control >= 0) {
      path += "c" + std::to_string(node.control);
    } else {
      path += "t" + std::to_string(static_cast<uint32_t>(node.box.x)) + "_" +
              std::to_string(static_cast<uint32_t>(node.box.y));
    }
    if (next.items.count(path) != 0) continue; // one text over another
    Item &item = next.items[path];
    item.kind = node.role == AccessibleNode::Role::kButton      ? Kind::kButton
                : node.role == AccessibleNode::Role::kScrollBar ? Kind::kScrollBar
                                                                : Kind::kText;
    item.parent = frame_path;
    item.index = static_cast<int>(next.items[frame_path].children.size());
    item.name = node.name;
    item.screen = {now.window.x + node.box.x, now.window.y + node.box.y, node.box.w, node.box.h};
    item.control = node.control;
    item.value = node.value;
    item.minimum = node.minimum;
    item.maximum = node.maximum;
    item.focused = node.focused && !now.alert;
    if (item.focused) next.focus = path;
    next.items[frame_path].children.push_back(path);
  }
  if (now.alert) {
    const std::string alert_path = std::string(kPathPrefix) + "alert";
    next.items[kRootPath].children.push_back(alert_path);
    Item &alert = next.items[alert_path];
    alert.kind = Kind::kAlert;
    alert.parent = kRootPath;
    alert.index = 1;
    alert.name = now.alert->title;
    // The text is the label's alone: a screen reader reads an alert's labels
    // and its description, and would say it twice.
    alert.screen = now.alert_window;
    alert.control = static_cast<int32_t>(now.alert->window);
    Item &text = next.items[alert_path + "_text"];
    text.kind = Kind::kAlertText;
    text.parent = alert_path;
    text.name = now.alert->text;
    text.screen = now.alert_window;
    Item &ok = next.items[alert_path + "_ok"];
    ok.kind = Kind::kAlertButton;
    ok.parent = alert_path;
    ok.index = 1;
    ok.name = now.alert->button_text;
    const SDL_Rect &b = now.alert->button;
    ok.screen = {now.alert_window.x + b.x, now.alert_window.y + b.y, b.w, b.h};
    ok.control = static_cast<int32_t>(now.alert->window);
    ok.focused = true;
    next.focus = alert_path + "_ok";
    next.items[alert_path].children = {alert_path + "_text", alert_path + "_ok"};
  }

  Tree before = std::move(tree);
  tree = std::move(next);
  if (embed_serial == 0) {
    Embed(); // the first tree: clients read it when they come
    bus.dbus_connection_flush(a11y);
    return;
  }
  // Children that came and went.
  for (const auto &[path, item] : tree.items) {
    auto old = before.items.find(path);
    if (old == before.items.end()) {
      if (DBusMessage *add = bus.dbus_message_new_signal(kCachePath, "org.a11y.atspi.Cache", "AddAccessible")) {
        DBusMessageIter it;
        bus.dbus_message_iter_init_append(add, &it);
        AppendCacheItem(&it, path, item);
        Send(add);
      }
      Emit(item.parent, kEventObject, "ChildrenChanged", "add", item.index, 0, 'r', path);
      if (item.kind == Kind::kAlert) {
        Emit(path, "org.a11y.atspi.Event.Window", "Create", "", 0, 0, 'i');
        Emit(path, "org.a11y.atspi.Event.Window", "Activate", "", 0, 0, 'i');
        Emit(path, kEventObject, "StateChanged", "showing", 1, 0, 'i');
      }
      continue;
    }
    const Item &was = old->second;
    if (was.name != item.name) {
      if (HasText(item.kind)) {
        Emit(path, kEventObject, "TextChanged", "delete", 0, static_cast<int32_t>(CharacterCount(was.name)), 's',
             was.name);
        Emit(path, kEventObject, "TextChanged", "insert", 0, static_cast<int32_t>(CharacterCount(item.name)), 's',
             item.name);
      }
      Emit(path, kEventObject, "PropertyChange", "accessible-name", 0, 0, 's', item.name);
    }
    if (was.value != item.value) {
      Emit(path, kEventObject, "PropertyChange", "accessible-value", 0, 0, 'd', {}, item.value);
    }
    if (was.active != item.active) {
      Emit(path, "org.a11y.atspi.Event.Window", item.active ? "Activate" : "Deactivate", "", 0, 0, 'i');
      Emit(path, kEventObject, "StateChanged", "active", item.active ? 1 : 0, 0, 'i');
    }
  }
  for (const auto &[path, item] : before.items) {
    if (tree.items.count(path) == 0) {
      Emit(item.parent, kEventObject, "ChildrenChanged", "remove", item.index, 0, 'r', path);
      if (DBusMessage *gone = bus.dbus_message_new_signal(kCachePath, "org.a11y.atspi.Cache", "RemoveAccessible")) {
        DBusMessageIter it;
        bus.dbus_message_iter_init_append(gone, &it);
        AppendReference(&it, path);
        Send(gone);
      }
    }
  }
  if (before.focus != tree.focus) {
    if (!before.focus.empty() && tree.items.count(before.focus) != 0) {
      Emit(before.focus, kEventObject, "StateChanged", "focused", 0, 0, 'i');
    }
    if (!tree.focus.empty()) {
      Emit(tree.focus, kEventObject, "StateChanged", "focused", 1, 0, 'i');
      Emit(tree.focus, "org.a11y.atspi.Event.Focus", "Focus", "", 0, 0, 'i');
    }
  }
  bus.dbus_connection_flush(a11y);
}

// ---- Messages ----

void Server::AppendString(DBusMessageIter *it, const std::string &s) {
  const char *text = s.c_str();
  bus.dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &text);
}
void Server::AppendInt(DBusMessageIter *it, int32_t v) {
  dbus_int32_t value = v;
  bus.dbus_message_iter_append_basic(it, DBUS_TYPE_INT32, &value);
}
void Server::AppendUint(DBusMessageIter *it, uint32_t v) {
  dbus_uint32_t value = v;
  bus.dbus_message_iter_append_basic(it, DBUS_TYPE_UINT32, &value);
}
void Server::AppendDouble(DBusMessageIter *it, double v) {
  bus.dbus_message_iter_append_basic(it, DBUS_TYPE_DOUBLE, &v);
}
void Server::AppendBool(DBusMessageIter *it, bool v) {
  dbus_bool_t value = v ? TRUE : FALSE;
  bus.dbus_message_iter_append_basic(it, DBUS_TYPE_BOOLEAN, &value);
}

template <typename Body>
void Server::AppendContainer(DBusMessageIter *it, int type, const char *signature, Body body) {
  DBusMessageIter inner;
  bus.dbus_message_iter_open_container(it, type, signature, &inner);
  body(&inner);
  bus.dbus_message_iter_close_container(it, &inner);
}

// An object as AT-SPI2 names it: the bus name and the object's path.
void Server::AppendReference(DBusMessageIter *it, const std::string &path) {
  AppendContainer(it, DBUS_TYPE_STRUCT, nullptr, [&](DBusMessageIter *s) {
    bool null = path.empty() || path == kNullPath;
    bool desktop = path == "desktop";
    AppendString(s, null ? std::string() : desktop ? desktop_name : unique_name);
    std::string object = null ? kNullPath : desktop ? desktop_path : path;
    const char *text = object.c_str();
    bus.dbus_message_iter_append_basic(s, DBUS_TYPE_OBJECT_PATH, &text);
  });
}

bool Server::AppendProperty(DBusMessageIter *it, const Item &item, const std::string &path,
                                          const std::string &interface, const std::string &name) {
  auto variant = [&](const char *signature, auto body) { AppendContainer(it, DBUS_TYPE_VARIANT, signature, body); };
  if (interface == kAccessible) {
    if (name == "Name") variant("s", [&](DBusMessageIter *v) { AppendString(v, item.name); });
    else if (name == "Description") variant("s", [&](DBusMessageIter *v) { AppendString(v, item.description); });
    else if (name == "Parent")
      variant("(so)", [&](DBusMessageIter *v) { AppendReference(v, path == kRootPath ? "desktop" : item.parent); });
    else if (name == "ChildCount")
      variant("i", [&](DBusMessageIter *v) { AppendInt(v, static_cast<int32_t>(item.children.size())); });
    else if (name == "Locale") variant("s", [&](DBusMessageIter *v) { AppendString(v, "zh_CN.UTF-8"); });
    else if (name == "AccessibleId")
      variant("s", [&](DBusMessageIter *v) { AppendString(v, path.substr(path.rfind('/') + 1)); });
    else return false;
    return true;
  }
  if (interface == kApplication && item.kind == Kind::kApplication) {
    if (name == "ToolkitName") variant("s", [&](DBusMessageIter *v) { AppendString(v, kv2d::kEngineName); });
    else if (name == "Version") variant("s", [&](DBusMessageIter *v) { AppendString(v, kv2d::kVersion); });
    else if (name == "AtspiVersion") variant("s", [&](DBusMessageIter *v) { AppendString(v, "2.1"); });
    else if (name == "Id") variant("i", [&](DBusMessageIter *v) { AppendInt(v, application_id); });
    else return false;
    return true;
  }
  if (interface == kAction && HasAction(item.kind)) {
    if (name == "NActions") variant("i", [&](DBusMessageIter *v) { AppendInt(v, 1); });
    else return false;
    return true;
  }
  if (interface == kValue && item.kind == Kind::kScrollBar) {
    if (name == "MinimumValue") variant("d", [&](DBusMessageIter *v) { AppendDouble(v, item.minimum); });
    else if (name == "MaximumValue") variant("d", [&](DBusMessageIter *v) { AppendDouble(v, item.maximum); });
    else if (name == "MinimumIncrement") variant("d", [&](DBusMessageIter *v) { AppendDouble(v, 1.0); });
    else if (name == "CurrentValue") variant("d", [&](DBusMessageIter *v) { AppendDouble(v, item.value); });
    else if (name == "Text") variant("s", [&](DBusMessageIter *v) { AppendString(v, item.name); });
    else return false;
    return true;
  }
  if (interface == kText && HasText(item.kind)) {
    if (name == "CharacterCount")
      variant("i", [&](DBusMessageIter *v) { AppendInt(v, static_cast<int32_t>(CharacterCount(item.name))); });
    else if (name == "CaretOffset") variant("i", [&](DBusMessageIter *v) { AppendInt(v, 0); });
    else return false;
    return true;
  }
  return false;
}

void Server::AppendCacheItem(DBusMessageIter *it, const std::string &path, const Item &item) {
  AppendContainer(it, DBUS_TYPE_STRUCT, nullptr, [&](DBusMessageIter *s) {
    AppendReference(s, path);
    AppendReference(s, kRootPath);
    AppendReference(s, path == kRootPath ? "desktop" : item.parent);
    AppendInt(s, item.index);
    AppendInt(s, static_cast<int32_t>(item.children.size()));
    AppendContainer(s, DBUS_TYPE_ARRAY, "s", [&](DBusMessageIter *a) {
      for (const char *name : InterfacesOf(item.kind)) AppendString(a, name);
    });
    AppendString(s, item.name);
    AppendUint(s, RoleOf(item.kind));
    AppendString(s, item.description);
    AppendContainer(s, DBUS_TYPE_ARRAY, "u", [&](DBusMessageIter *a) {
      for (uint32_t word : StatesOf(item)) AppendUint(a, word);
    });
  });
}

void Server::Send(DBusMessage *message) {
  if (message == nullptr) return;
  bus.dbus_connection_send(a11y, message, nullptr);
  bus.dbus_message_unref(message);
}

void Server::Reply(DBusMessage *call, const std::function<void(DBusMessageIter *)> &body) {
  if (bus.dbus_message_get_no_reply(call)) return;
  DBusMessage *reply = bus.dbus_message_new_method_return(call);
  if (reply == nullptr) return;
  DBusMessageIter it;
  bus.dbus_message_iter_init_append(reply, &it);
  if (body) body(&it);
  Send(reply);
}

void Server::Fail(DBusMessage *call, const char *error, const char *text) {
  if (!bus.dbus_message_get_no_reply(call)) Send(bus.dbus_message_new_error(call, error, text));
}

// An event as AT-SPI2 sends it: a detail, two numbers, a value ('i' the
// number 0, 's' text, 'd' a number, 'r' an object) and no properties.
void Server::Emit(const std::string &path, const char *interface, const char *member,
                                const char *detail, int32_t one, int32_t two, char kind, const std::string &text,
                                double number) {
  DBusMessage *signal = bus.dbus_message_new_signal(path.c_str(), interface, member);
  if (signal == nullptr) return;
  DBusMessageIter it;
  bus.dbus_message_iter_init_append(signal, &it);
  AppendString(&it, detail);
  AppendInt(&it, one);
  AppendInt(&it, two);
  const char *signature = kind == 's' ? "s" : kind == 'd' ? "d" : kind == 'r' ? "(so)" : "i";
  AppendContainer(&it, DBUS_TYPE_VARIANT, signature, [&](DBusMessageIter *v) {
    if (kind == 's') AppendString(v, text);
    else if (kind == 'd') AppendDouble(v, number);
    else if (kind == 'r') AppendReference(v, text);
    else AppendInt(v, 0);
  });
  AppendContainer(&it, DBUS_TYPE_ARRAY, "{sv}", [](DBusMessageIter *) {});
  Send(signal);
}

DBusHandlerResult Server::Handle(DBusConnection *connection, DBusMessage *message) {
  int type = bus.dbus_message_get_type(message);
  if (connection == session) {
    if (type == DBUS_MESSAGE_TYPE_SIGNAL) {
      const char *member = bus.dbus_message_get_member(message);
      const char *path = bus.dbus_message_get_path(message);
      if (member != nullptr && path != nullptr && std::strcmp(member, "PropertiesChanged") == 0 &&
          std::strcmp(path, "/org/a11y/bus") == 0) {
        AskStatus(); // turned on or off
      }
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }
  if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN && embed_serial != 0 &&
      bus.dbus_message_get_reply_serial(message) == embed_serial) {
    DBusMessageIter it, s;
    if (bus.dbus_message_iter_init(message, &it) && bus.dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRUCT) {
      bus.dbus_message_iter_recurse(&it, &s);
      const char *name = nullptr, *object = nullptr;
      bus.dbus_message_iter_get_basic(&s, &name);
      bus.dbus_message_iter_next(&s);
      bus.dbus_message_iter_get_basic(&s, &object);
      desktop_name = name;
      desktop_path = object;
    }
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  if (type != DBUS_MESSAGE_TYPE_METHOD_CALL) {
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }
  HandleCall(message);
  return DBUS_HANDLER_RESULT_HANDLED;
}

void Server::HandleCall(DBusMessage *message) {
  const char *path_text = bus.dbus_message_get_path(message);
  const char *interface_text = bus.dbus_message_get_interface(message);
  const char *member_text = bus.dbus_message_get_member(message);
  const std::string path = path_text != nullptr ? path_text : "";
  const std::string interface = interface_text != nullptr ? interface_text : "";
  const std::string member = member_text != nullptr ? member_text : "";

  // Arguments, read in order.
  DBusMessageIter args;
  bool has_args = bus.dbus_message_iter_init(message, &args);
  auto next_int = [&]() -> int64_t {
    int64_t value = 0;
    if (!has_args) return value;
    int type = bus.dbus_message_iter_get_arg_type(&args);
    if (type == DBUS_TYPE_INT32) {
      dbus_int32_t v = 0;
      bus.dbus_message_iter_get_basic(&args, &v);
      value = v;
    } else if (type == DBUS_TYPE_UINT32) {
      dbus_uint32_t v = 0;
      bus.dbus_message_iter_get_basic(&args, &v);
      value = v;
    }
    has_args = bus.dbus_message_iter_next(&args);
    return value;
  };
  auto next_string = [&]() -> std::string {
    std::string value;
    if (has_args && bus.dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRING) {
      const char *v = nullptr;
      bus.dbus_message_iter_get_basic(&args, &v);
      value = v;
    }
    has_args = has_args && bus.dbus_message_iter_next(&args);
    return value;
  };

  if (path == kCachePath && member == "GetItems") {
    Reply(message, [&](DBusMessageIter *it) {
      AppendContainer(it, DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)", [&](DBusMessageIter *a) {
        for (const auto &[p, item] : tree.items) AppendCacheItem(a, p, item);
      });
    });
    return;
  }
  auto found = tree.items.find(path);
  if (found == tree.items.end()) {
    Fail(message, "org.freedesktop.DBus.Error.UnknownObject", "no such object");
    return;
  }
  const Item &item = found->second;
  auto implements = [&](const std::string &name) {
    for (const char *i : InterfacesOf(item.kind)) {
      if (name == i) return true;
    }
    return false;
  };
  // Coordinates: 0 the screen, 1 the window, 2 the parent.
  auto origin = [&](int64_t coordinates) {
    SDL_Point at{0, 0};
    if (coordinates == 1) {
      const Item *top = &item;
      while (top->kind != Kind::kFrame && top->kind != Kind::kAlert && !top->parent.empty()) {
        top = &tree.items[top->parent];
      }
      at = {top->screen.x, top->screen.y};
    } else if (coordinates == 2 && tree.items.count(item.parent) != 0) {
      at = {tree.items[item.parent].screen.x, tree.items[item.parent].screen.y};
    }
    return at;
  };

  if (interface == kProperties) {
    std::string of = next_string();
    if (member == "Get") {
      std::string name = next_string();
      DBusMessage *reply = bus.dbus_message_new_method_return(message);
      DBusMessageIter it;
      bus.dbus_message_iter_init_append(reply, &it);
      if (implements(of) && AppendProperty(&it, item, path, of, name)) {
        Send(reply);
      } else {
        bus.dbus_message_unref(reply);
        Fail(message, "org.freedesktop.DBus.Error.UnknownProperty", "no such property");
      }
    } else if (member == "GetAll") {
      static const std::map<std::string, std::vector<const char *>> kNames{
          {kAccessible, {"Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId"}},
          {kApplication, {"ToolkitName", "Version", "AtspiVersion", "Id"}},
          {kAction, {"NActions"}},
          {kValue, {"MinimumValue", "MaximumValue", "MinimumIncrement", "CurrentValue", "Text"}},
          {kText, {"CharacterCount", "CaretOffset"}}};
      Reply(message, [&](DBusMessageIter *it) {
        AppendContainer(it, DBUS_TYPE_ARRAY, "{sv}", [&](DBusMessageIter *a) {
          auto names = kNames.find(of);
          if (!implements(of) || names == kNames.end()) return;
          for (const char *name : names->second) {
            AppendContainer(a, DBUS_TYPE_DICT_ENTRY, nullptr, [&](DBusMessageIter *e) {
              AppendString(e, name);
              AppendProperty(e, item, path, of, name);
            });
          }
        });
      });
    } else if (member == "Set") {
      std::string name = next_string();
      DBusMessageIter variant;
      if (has_args && bus.dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_VARIANT) {
        bus.dbus_message_iter_recurse(&args, &variant);
        int type = bus.dbus_message_iter_get_arg_type(&variant);
        if (of == kValue && name == "CurrentValue" && item.kind == Kind::kScrollBar && type == DBUS_TYPE_DOUBLE) {
          double value = 0;
          bus.dbus_message_iter_get_basic(&variant, &value);
          Ask({AccessibleRequest::Kind::kSetValue, item.control, value});
          Reply(message, nullptr);
          return;
        }
        if (of == kApplication && name == "Id" && type == DBUS_TYPE_INT32) {
          dbus_int32_t id = 0;
          bus.dbus_message_iter_get_basic(&variant, &id);
          application_id = id;
          Reply(message, nullptr);
          return;
        }
      }
      Fail(message, "org.freedesktop.DBus.Error.PropertyReadOnly", "the property cannot be set");
    } else {
      Fail(message, "org.freedesktop.DBus.Error.UnknownMethod", "no such method");
    }
    return;
  }

  if (interface == kAccessible) {
    if (member == "GetChildAtIndex") {
      int64_t index = next_int();
      if (index < 0 || index >= static_cast<int64_t>(item.children.size())) {
        Fail(message, "org.freedesktop.DBus.Error.InvalidArgs", "no such child");
      } else {
        Reply(message, [&](DBusMessageIter *it) { AppendReference(it, item.children[static_cast<size_t>(index)]); });
      }
    } else if (member == "GetChildren") {
      Reply(message, [&](DBusMessageIter *it) {
        AppendContainer(it, DBUS_TYPE_ARRAY, "(so)", [&](DBusMessageIter *a) {
          for (const std::string &child : item.children) AppendReference(a, child);
        });
      });
    } else if (member == "GetIndexInParent") {
      Reply(message, [&](DBusMessageIter *it) { AppendInt(it, path == kRootPath ? -1 : item.index); });
    } else if (member == "GetRelationSet") {
      Reply(message, [&](DBusMessageIter *it) {
        AppendContainer(it, DBUS_TYPE_ARRAY, "(ua(so))", [](DBusMessageIter *) {});
      });
    } else if (member == "GetRole") {
      Reply(message, [&](DBusMessageIter *it) { AppendUint(it, RoleOf(item.kind)); });
    } else if (member == "GetRoleName" || member == "GetLocalizedRoleName") {
      Reply(message, [&](DBusMessageIter *it) { AppendString(it, RoleName(item.kind)); });
    } else if (member == "GetState") {
      Reply(message, [&](DBusMessageIter *it) {
        AppendContainer(it, DBUS_TYPE_ARRAY, "u", [&](DBusMessageIter *a) {
          for (uint32_t word : StatesOf(item)) AppendUint(a, word);
        });
      });
    } else if (member == "GetAttributes") {
      Reply(message, [&](DBusMessageIter *it) {
        AppendContainer(it, DBUS_TYPE_ARRAY, "{ss}", [&](DBusMessageIter *a) {
          AppendContainer(a, DBUS_TYPE_DICT_ENTRY, nullptr, [&](DBusMessageIter *e) {
            AppendString(e, "toolkit");
            AppendString(e, kv2d::kEngineName);
          });
        });
      });
    } else if (member == "GetApplication") {
      Reply(message, [&](DBusMessageIter *it) { AppendReference(it, kRootPath); });
    } else if (member == "GetInterfaces") {
      Reply(message, [&](DBusMessageIter *it) {
        AppendContainer(it, DBUS_TYPE_ARRAY, "s", [&](DBusMessageIter *a) {
          for (const char *name : InterfacesOf(item.kind)) AppendString(a, name);
        });
      });
    } else {
      Fail(message, "org.freedesktop.DBus.Error.UnknownMethod", "no such method");
    }
    return;
  }

  if (interface == kApplication && item.kind == Kind::kApplication) {
    if (member == "GetLocale") {
      Reply(message, [&](DBusMessageIter *it) { AppendString(it, "zh_CN.UTF-8"); });
    } else if (member == "GetApplicationBusAddress") {
      Reply(message, [&](DBusMessageIter *it) { AppendString(it, ""); });
    } else if (member == "RegisterEventListener" || member == "DeregisterEventListener") {
      Reply(message, nullptr);
    } else {
      Fail(message, "org.freedesktop.DBus.Error.UnknownMethod", "no such method");
    }
    return;
  }

  if (interface == "org.a11y.atspi.Socket" && member == "Embedded") {
    Reply(message, nullptr);
    return;
  }

  if (interface == kComponent && implements(kComponent)) {
    if (member == "Contains") {
      int64_t x = next_int(), y = next_int();
      SDL_Point at = origin(next_int());
      SDL_Point point{static_cast<int>(x) + at.x, static_cast<int>(y) + at.y};
      Reply(message, [&](DBusMessageIter *it) { AppendBool(it, SDL_PointInRect(&point, &item.screen)); });
    } else if (member == "GetAccessibleAtPoint") {
      int64_t x = next_int(), y = next_int();
      SDL_Point at = origin(next_int());
      SDL_Point point{static_cast<int>(x) + at.x, static_cast<int>(y) + at.y};
      std::string hit;
      for (const std::string &child : item.children) {
        if (SDL_PointInRect(&point, &tree.items[child].screen)) hit = child;
      }
      Reply(message, [&](DBusMessageIter *it) { AppendReference(it, hit); });
    } else if (member == "GetExtents") {
      SDL_Point at = origin(next_int());
      Reply(message, [&](DBusMessageIter *it) {
        AppendContainer(it, DBUS_TYPE_STRUCT, nullptr, [&](DBusMessageIter *s) {
          AppendInt(s, item.screen.x - at.x);
          AppendInt(s, item.screen.y - at.y);
          AppendInt(s, item.screen.w);
          AppendInt(s, item.screen.h);
        });
      });
    } else if (member == "GetPosition") {
      SDL_Point at = origin(next_int());
      Reply(message, [&](DBusMessageIter *it) {
        AppendInt(it, item.screen.x - at.x);
        AppendInt(it, item.screen.y - at.y);
      });
    } else if (member == "GetSize") {
      Reply(message, [&](DBusMessageIter *it) {
        AppendInt(it, item.screen.w);
        AppendInt(it, item.screen.h);
      });
    } else if (member == "GetLayer") {
      // 7: a window; 3: a widget.
      bool window = item.kind == Kind::kFrame || item.kind == Kind::kAlert;
      Reply(message, [&](DBusMessageIter *it) { AppendUint(it, window ? 7 : 3); });
    } else if (member == "GetMDIZOrder") {
      Reply(message, [&](DBusMessageIter *it) {
        dbus_int16_t order = -1;
        bus.dbus_message_iter_append_basic(it, DBUS_TYPE_INT16, &order);
      });
    } else if (member == "GetAlpha") {
      Reply(message, [&](DBusMessageIter *it) { AppendDouble(it, 1.0); });
    } else if (member == "GrabFocus") {
      bool can = item.kind == Kind::kButton || item.kind == Kind::kScrollBar;
      if (can) Ask({AccessibleRequest::Kind::kFocus, item.control, 0});
      Reply(message, [&](DBusMessageIter *it) { AppendBool(it, can); });
    } else {
      Reply(message, [&](DBusMessageIter *it) { AppendBool(it, false); }); // moving and scrolling: not ours to do
    }
    return;
  }

  if (interface == kAction && HasAction(item.kind)) {
    int64_t index = member == "GetActions" ? 0 : next_int();
    if (index != 0) {
      Fail(message, "org.freedesktop.DBus.Error.InvalidArgs", "there is one action, 0");
    } else if (member == "GetName" || member == "GetLocalizedName") {
      Reply(message, [&](DBusMessageIter *it) { AppendString(it, "click"); });
    } else if (member == "GetDescription" || member == "GetKeyBinding") {
      Reply(message, [&](DBusMessageIter *it) { AppendString(it, ""); });
    } else if (member == "GetActions") {
      Reply(message, [&](DBusMessageIter *it) {
        AppendContainer(it, DBUS_TYPE_ARRAY, "(sss)", [&](DBusMessageIter *a) {
          AppendContainer(a, DBUS_TYPE_STRUCT, nullptr, [&](DBusMessageIter *s) {
            AppendString(s, "click");
            AppendString(s, "");
            AppendString(s, "");
          });
        });
      });
    } else if (member == "DoAction") {
      if (item.kind == Kind::kButton) {
        Ask({AccessibleRequest::Kind::kClick, item.control, 0});
      } else {
        // The box's OK: its own Return key, which closes it as OK does.
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.windowID = static_cast<uint32_t>(item.control);
        key.key.state = SDL_PRESSED;
        key.key.keysym.scancode = SDL_SCANCODE_RETURN;
        key.key.keysym.sym = SDLK_RETURN;
        SDL_PushEvent(&key);
      }
      Reply(message, [&](DBusMessageIter *it) { AppendBool(it, true); });
    } else {
      Fail(message, "org.freedesktop.DBus.Error.UnknownMethod", "no such method");
    }
    return;
  }

  if (interface == kValue && item.kind == Kind::kScrollBar) {
    Fail(message, "org.freedesktop.DBus.Error.UnknownMethod", "no such method");
    return;
  }

  if (interface == kText && HasText(item.kind)) {
    const std::string &text = item.name;
    const int32_t count = static_cast<int32_t>(CharacterCount(text));
    auto piece = [&](int64_t from, int64_t to) {
      return Characters(text, static_cast<long>(from), static_cast<long>(to));
    };
    if (member == "GetText") {
      int64_t from = next_int(), to = next_int();
      Reply(message, [&](DBusMessageIter *it) { AppendString(it, piece(from, to)); });
    } else if (member == "GetCharacterAtOffset") {
      int64_t at = next_int();
      std::string c = piece(at, at + 1);
      int32_t code = 0;
      // The code point of one UTF-8 character.
      if (!c.empty()) {
        auto *bytes = reinterpret_cast<const unsigned char *>(c.data());
        int extra = bytes[0] >= 0xF0 ? 3 : bytes[0] >= 0xE0 ? 2 : bytes[0] >= 0xC0 ? 1 : 0;
        code = extra == 0 ? bytes[0] : bytes[0] & (0x3F >> extra);
        for (int i = 1; i <= extra && static_cast<size_t>(i) < c.size(); ++i) code = (code << 6) | (bytes[i] & 0x3F);
      }
      Reply(message, [&](DBusMessageIter *it) { AppendInt(it, code); });
    } else if (member == "GetStringAtOffset" || member == "GetTextAtOffset" || member == "GetTextBeforeOffset" ||
               member == "GetTextAfterOffset") {
      int64_t at = next_int();
      int64_t unit = next_int();
      // A character for the character granularity (and boundary 0); the
      // whole text, one line, for every other.
      int64_t from = 0, to = count;
      if (unit == 0) {
        from = std::clamp<int64_t>(at, 0, count);
        to = std::min<int64_t>(from + 1, count);
      }
      if ((member == "GetTextBeforeOffset" && unit != 0) || (member == "GetTextAfterOffset" && unit != 0)) {
        from = to = member == "GetTextBeforeOffset" ? 0 : count;
      }
      Reply(message, [&](DBusMessageIter *it) {
        AppendString(it, piece(from, to));
        AppendInt(it, static_cast<int32_t>(from));
        AppendInt(it, static_cast<int32_t>(to));
      });
    } else if (member == "GetCharacterExtents" || member == "GetRangeExtents") {
      Reply(message, [&](DBusMessageIter *it) {
        for (int v : {item.screen.x, item.screen.y, item.screen.w, item.screen.h}) AppendInt(it, v);
      });
    } else if (member == "GetNSelections") {
      Reply(message, [&](DBusMessageIter *it) { AppendInt(it, 0); });
    } else if (member == "GetSelection") {
      Reply(message, [&](DBusMessageIter *it) {
        AppendInt(it, 0);
        AppendInt(it, 0);
      });
    } else if (member == "GetOffsetAtPoint") {
      Reply(message, [&](DBusMessageIter *it) { AppendInt(it, -1); });
    } else if (member == "GetAttributes" || member == "GetAttributeRun") {
      Reply(message, [&](DBusMessageIter *it) {
        AppendContainer(it, DBUS_TYPE_ARRAY, "{ss}", [](DBusMessageIter *) {});
        AppendInt(it, 0);
        AppendInt(it, count);
      });
    } else if (member == "GetDefaultAttributes" || member == "GetDefaultAttributeSet") {
      Reply(message, [&](DBusMessageIter *it) {
        AppendContainer(it, DBUS_TYPE_ARRAY, "{ss}", [](DBusMessageIter *) {});
      });
    } else if (member == "SetCaretOffset" || member == "AddSelection" || member == "RemoveSelection" ||
               member == "SetSelection") {
      Reply(message, [&](DBusMessageIter *it) { AppendBool(it, false); });
    } else {
      Fail(message, "org.freedesktop.DBus.Error.UnknownMethod", "no such method");
    }
    return;
  }

  if (interface == "org.freedesktop.DBus.Introspectable" && member == "Introspect") {
    Reply(message, [&](DBusMessageIter *it) { AppendString(it, "<node/>"); });
    return;
  }
  Fail(message, "org.freedesktop.DBus.Error.UnknownMethod", "no such method or interface");
}

} // namespace kv2d::platform

extern "C" __attribute__((visibility("default"))) kv2d::platform::AccessibilityServer *
kv2d_accessibility_start(SDL_Window *window, const char *root_address) {
  auto *server = new kv2d::platform::Server(window, root_address != nullptr ? root_address : "");
  if (!server->Begin()) {
    delete server;
    return nullptr;
  }
  return server;
}
