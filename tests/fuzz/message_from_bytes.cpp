/*
 * Builds the sample tree once and passes one message, demarshalled from raw bytes, to the server's
 * parts without a bus or thread. A method call is answered through Answer, with a context over
 * that tree and effects that do nothing. Any other message is first registered as an awaited reply
 * under its own serial and sender, then matched, and finally given to each reader of replies and
 * signals.
 */
#include "tests/fuzz/message_from_bytes.h"

#include "kv2d/linux/accessibility/calls.h"
#include "kv2d/linux/accessibility/dbus_library.h"
#include "kv2d/linux/accessibility/methods.h"
#include "kv2d/linux/accessibility/replies.h"
#include "kv2d/linux/accessibility/tree.h"

namespace kv2d::platform::accessibility {
namespace {

// Effects whose Ask and PressReturn do nothing, so answering a call has no effect outside this
// process.
class NoEffects final : public Effects {
public:
  void Ask(AccessibleRequest) override {}
  void PressReturn(uint32_t) override {}
};

} // namespace

const Tree &SampleTree() {
  // Built on first use and kept for the life of the process; the seeds and the fuzz target both
  // see this same tree.
  static const Tree tree = [] {
    Published published;
    published.title = "window";
    published.window = {100, 100, 800, 600};
    published.nodes.push_back({AccessibleNode::Role::kButton, 1, "button", {10, 10, 60, 20}});
    published.nodes.push_back({AccessibleNode::Role::kScrollBar, 2, "bar", {10, 40, 200, 20}, 3, 0, 255, true});
    published.nodes.push_back({AccessibleNode::Role::kText, -1, "text", {10, 70, 100, 16}});
    published.alert = linux_desktop::OpenAlert{7, {10, 10, 50, 20}, "box", "its text", "OK"};
    published.alert_window = {200, 200, 300, 100};
    return BuildTree(published, "program");
  }();
  return tree;
}

int TakeMessageBytes(const uint8_t *data, size_t size) {
  const DBusLibrary *dbus = LoadDBus();
  // Returns early when libdbus cannot be loaded or the input is over 1u << 20 (1,048,576) bytes.
  if (dbus == nullptr || size > (1u << 20)) return 0;
  DBusError error;
  dbus->dbus_error_init(&error);
  // The error is freed whether demarshalling succeeds or not; a null message ends the run.
  Message message(dbus->dbus_message_demarshal(reinterpret_cast<const char *>(data), static_cast<int>(size), &error));
  dbus->dbus_error_free(&error);
  if (!message) return 0;
  if (dbus->dbus_message_get_type(message.get()) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
    Names names{":1.1", ":1.0", "/org/a11y/atspi/accessible/root"};
    int32_t application_id = 0;
    NoEffects effects;
    CallContext context{SampleTree(), names, application_id, effects};
    Answer(message.get(), context);
    return 0;
  }
  // As an answer: it is taken only from the peer asked, for that call.
  Calls calls;
  const char *sender = dbus->dbus_message_get_sender(message.get());
  uint32_t serial = dbus->dbus_message_get_reply_serial(message.get());
  // The awaited call takes the message's own reply serial and sender (":1.0" when it has none), so
  // Match can accept any reply whose body fits "(so)".
  calls.Await(nullptr, Awaited::kEmbed, serial, sender != nullptr ? sender : ":1.0", "(so)", Clock::now());
  if (std::optional<Response> answer = calls.Match(nullptr, message.get()); answer && answer->ok) {
    ReadDesktop(message.get());
  }
  // Every message that is not a call passes through each reader, whatever its type.
  ReadStatus(message.get());
  ReadString(message.get());
  ReadStatusChange(message.get());
  ReadOwnerChange(message.get());
  ReadDesktop(message.get());
  return 0;
}

} // namespace kv2d::platform::accessibility
