// The accessibility server's pieces, driven without a bus.
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "kv2d/linux/accessibility/bus_address.h"
#include "kv2d/linux/accessibility/calls.h"
#include "kv2d/linux/accessibility/changes.h"
#include "kv2d/linux/accessibility/methods.h"
#include "kv2d/linux/accessibility/replies.h"
#include "kv2d/linux/accessibility/shared.h"
#include "kv2d/linux/accessibility/tree.h"
#include "kv2d/linux/accessibility/utf8.h"
#include "tests/fuzz/message_from_bytes.h"

namespace kv2d::platform::accessibility {
namespace {

using Role = AccessibleNode::Role;
// Path of the frame object: the prefix plus "frame", the last path segment that Summary prints.
const std::string kFrame = std::string(kPathPrefix) + "frame";

// The maximum is always 255 here, so every bar in these tests ranges up to 255; value and focus
// default to zero and off.
AccessibleNode Node(Role role, int32_t control, std::string name, SDL_Rect box, double value = 0,
                    bool focused = false) {
  AccessibleNode node;
  node.role = role;
  node.control = control;
  node.name = std::move(name);
  node.box = box;
  node.value = value;
  node.maximum = 255;
  node.focused = focused;
  return node;
}

// The picker's window in short: a button, a bar and its readout.
Published Window() {
  Published p;
  p.title = "picker";
  // The frame sits at 100,50 on the screen and is 800 by 600; node boxes are in the window's
  // pixels.
  p.window = {100, 50, 800, 600};
  p.window_active = true;
  // Objects are named as Summary shows them: the button is c1 and the bar c2, from their control
  // numbers, while the text with control -1 is t550_30, from its box's x and y.
  p.nodes = {Node(Role::kButton, 1, "close", {700, 560, 80, 30}, 0, true),
             Node(Role::kScrollBar, 2, "red (0)", {550, 60, 200, 20}),
             Node(Role::kText, -1, "red (0)", {550, 30, 80, 16})};
  return p;
}

// Reduces an event to one line. Added and removed objects show by the last segment of their path.
// Any other event shows as member:detail, then the object, then the integer one, then the payload
// for its value kind: the text for 's', a whole number for 'd', or the last path segment of a
// reference for 'r'.
std::string Summary(const Event &e) {
  if (e.type == Event::Type::kAdded) return "add " + e.path.substr(e.path.rfind('/') + 1);
  if (e.type == Event::Type::kRemoved) return "remove " + e.path.substr(e.path.rfind('/') + 1);
  std::string s = e.member + ":" + e.detail + " " + e.path.substr(e.path.rfind('/') + 1) + " " + std::to_string(e.one);
  if (e.value == 's') s += " '" + e.text + "'";
  if (e.value == 'd') s += " " + std::to_string(static_cast<int>(e.number));
  if (e.value == 'r') s += " '" + e.text.substr(e.text.rfind('/') + 1) + "'";
  return s;
}

// Both trees are built under the same application name, so only the change applied to after shows
// up in the events.
std::vector<std::string> Summaries(const Published &before, const Published &after) {
  std::vector<std::string> out;
  for (const Event &e : Changes(BuildTree(before, "p"), BuildTree(after, "p"))) out.push_back(Summary(e));
  return out;
}

// Each case starts from Window(), applies one change and compares the whole event list in order,
// so an extra, missing or reordered event fails the case.
TEST(TreeChanges, EachChangeOfTheFrameIsToldAsClientsHearIt) {
  struct Case {
    const char *what;
    void (*change)(Published &);
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"nothing", [](Published &) {}, {}},
      {"a readout's text",
       [](Published &p) { p.nodes[2].name = "red (9)"; },
       {"TextChanged:delete t550_30 0 'red (0)'", "TextChanged:insert t550_30 0 'red (9)'",
        "PropertyChange:accessible-name t550_30 0 'red (9)'"}},
      {"a bar's value", [](Published &p) { p.nodes[1].value = 9; }, {"PropertyChange:accessible-value c2 0 9"}},
      {"the focus",
       [](Published &p) { p.nodes[0].focused = false, p.nodes[1].focused = true; },
       {"StateChanged:focused c1 0", "StateChanged:focused c2 1", "Focus: c2 0"}},
      {"a text that comes",
       [](Published &p) {
         // Appended after the three existing nodes, so the frame reports a child added at index 3.
         p.nodes.push_back(Node(Role::kText, -1, "hi", {5, 6, 10, 10}));
       },
       {"add t5_6", "ChildrenChanged:add frame 3 't5_6'"}},
      {"a text that goes",
       [](Published &p) { p.nodes.pop_back(); },
       {"ChildrenChanged:remove frame 2 't550_30'", "remove t550_30"}},
      {"the window loses the keyboard",
       [](Published &p) { p.window_active = false; },
       {"Deactivate: frame 0", "StateChanged:active frame 0"}},
      {"a box opens",
       [](Published &p) {
         // The expected list shows the box added under the root as its own alert object, with the
         // OK button added at index 1 before the text at index 0. The alert becomes active while
         // the frame is deactivated, and the focus moves from c1 to the alert's OK button.
         p.alert = linux_desktop::OpenAlert{9, {10, 60, 80, 30}, "copied", "text", "OK"};
         p.alert_window = {300, 300, 200, 100};
       },
       {"add alert", "ChildrenChanged:add root 1 'alert'", "Create: alert 0", "Activate: alert 0",
        "StateChanged:showing alert 1", "add alert_ok", "ChildrenChanged:add alert 1 'alert_ok'", "add alert_text",
        "ChildrenChanged:add alert 0 'alert_text'", "Deactivate: frame 0", "StateChanged:active frame 0",
        "StateChanged:focused c1 0", "StateChanged:focused alert_ok 1", "Focus: alert_ok 0"}},
  };
  for (const Case &c : cases) {
    // Window() is built afresh for each case, so no case sees another's change.
    Published after = Window();
    c.change(after);
    EXPECT_EQ(Summaries(Window(), after), c.events) << c.what;
  }
}

// Invalid bytes in both the application name and the window title are replaced before they reach
// the bus, one replacement sequence for each bad byte.
TEST(TreeChanges, NamesPutOnTheBusAreValidUtf8) {
  Published p = Window();
  p.title = "bad \xff name";
  // The root item takes the name passed to BuildTree; the frame item takes the window's title.
  Tree tree = BuildTree(p, "vorhel-\xC0\xAF-picker");
  EXPECT_EQ(tree.items.at(kRootPath).name, "vorhel-\xEF\xBF\xBD\xEF\xBF\xBD-picker");
  EXPECT_EQ(tree.items.at(kFrame).name, "bad \xEF\xBF\xBD name");
}

// Each invalid byte becomes one replacement sequence, so a three-byte character cut to two bytes
// gives two, and a four-byte value past the range gives four.
TEST(Utf8, InvalidBytesAreReplacedAndCharactersCounted) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"红色（0）", "红色（0）"},
      {"\xff", "\xEF\xBF\xBD"},
      {"a\xE7\xBA", "a\xEF\xBF\xBD\xEF\xBF\xBD"},                               // cut short
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                 // a surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // past U+10FFFF
      {"\xEF\xBF\xBE", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                 // U+FFFE
  };
  for (const Case &c : cases) EXPECT_EQ(ValidUtf8(c.in), c.out) << c.in;
  // Counts are in characters, not bytes: five characters, although most take several bytes.
  EXPECT_EQ(CharacterCount("红色（0）"), 5);
  // Characters takes a start and an end in characters, with the end excluded, so 1 to 3 yields the
  // second and third characters.
  EXPECT_EQ(Characters("红色（0）", 1, 3), "色（");
  // Bounds out of range are clamped, so -5 to INT64_MAX yields the whole string.
  EXPECT_EQ(Characters("红色", -5, INT64_MAX), "红色");
  EXPECT_EQ(CodePointAt("a红", 1), 0x7EA2);
  // Index 2 is past the last character and gives 0.
  EXPECT_EQ(CodePointAt("a红", 2), 0);
}

TEST(BusAddress, OnlyLocalSocketsAreTakenFromOthers) {
  // A list of several addresses passes when each entry is a unix path or abstract socket; a guid
  // key may follow.
  for (const char *good : {"unix:path=/tmp/dbus-x", "unix:abstract=/tmp/dbus-y,guid=0123",
                           "unix:path=/run/user/1000/at-spi/bus_0,guid=abc;unix:path=/tmp/other"}) {
    EXPECT_TRUE(IsLocalBusAddress(good)) << good;
  }
  for (const char *bad :
       {"", ";", "unixexec:path=/bin/sh,argv1=-c,argv2=touch%20/tmp/x", "unix:path=/tmp/a;unixexec:path=/bin/sh",
        "autolaunch:", "tcp:host=example.org,port=1", "nonce-tcp:host=localhost,port=1", "launchd:env=X",
        "systemd:", "unix:tmpdir=/tmp", "unix:path=/a,abstract=b", "unix:guid=1", "unix:path=", "unix:path=/tmp/a b",
        "unix:path=/tmp/\x7f", "UNIX:path=/tmp/a"}) {
    EXPECT_FALSE(IsLocalBusAddress(bad)) << bad;
  }
  // Refused for its length alone, although its form is otherwise valid.
  EXPECT_FALSE(IsLocalBusAddress("unix:path=/" + std::string(5000, 'a')));
}

TEST(SharedState, TurnedOffAndOnAnUnchangedFrameIsSentAgain) {
  // The engine publishes the same frame before, during and after a client
  // leaves and comes back, as when assistive technology is turned off and
  // on while nothing on screen changes.
  Handover handover;
  // Publish reports a frame to send only while serving, and only when it differs from the last one
  // taken.
  handover.BeginServing();
  EXPECT_TRUE(handover.Publish(Window()));
  ASSERT_TRUE(handover.TakeToSend());
  EXPECT_FALSE(handover.Publish(Window())); // unchanged: nothing to send
  handover.StopServing();
  // A frame the engine described just before it saw the client leave.
  EXPECT_FALSE(handover.Publish(Window()));
  // Nothing is queued while not serving.
  EXPECT_FALSE(handover.TakeToSend());
  // Once serving stops and begins again, the last frame sent no longer counts, so the same frame
  // is sent once more.
  handover.BeginServing();
  EXPECT_TRUE(handover.Publish(Window())) << "the client that came back would never get the tree";
  std::optional<Published> sent = handover.TakeToSend();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->nodes.size(), 3u);
  EXPECT_FALSE(handover.Publish(Window()));
  // Each arrival asks the engine to describe its frame.
  EXPECT_EQ(handover.requests.size(), 2u);
}

// An alert set while nobody is served is kept and goes out with the first frame published after
// BeginServing.
TEST(SharedState, TheBoxIsSentWithTheFrameWhileServed) {
  Handover handover;
  handover.Alert(linux_desktop::OpenAlert{9, {}, "copied", "text", "OK"}, {1, 2, 3, 4});
  EXPECT_FALSE(handover.TakeToSend()); // nobody listens
  handover.BeginServing();
  ASSERT_TRUE(handover.Publish(Window()));
  std::optional<Published> sent = handover.TakeToSend();
  ASSERT_TRUE(sent && sent->alert);
  EXPECT_EQ(sent->alert->title, "copied");
  handover.Alert(std::nullopt, {});
  // Clearing the alert alone makes a frame ready to take; no Publish comes before this TakeToSend.
  sent = handover.TakeToSend();
  ASSERT_TRUE(sent);
  EXPECT_FALSE(sent->alert);
}

// ---- Messages, forged with libdbus itself ----

struct Unref {
  // Deleter so that an Owned releases libdbus's reference when it goes out of scope.
  void operator()(DBusMessage *m) const { dbus_message_unref(m); }
};
using Owned = std::unique_ptr<DBusMessage, Unref>;

// Serial and sender are set by hand, since no connection sends these messages and so nothing
// stamps them.
Owned CallOn(const std::string &path, const char *interface, const char *member) {
  Owned call(dbus_message_new_method_call(":1.0", path.c_str(), interface, member));
  dbus_message_set_serial(call.get(), 5);
  dbus_message_set_sender(call.get(), ":1.7");
  return call;
}

// Records each request the answers pass on, and each window a Return press is sent to, so tests
// can check what reached the engine.
class Recorder final : public Effects {
public:
  void Ask(AccessibleRequest request) override { asked.push_back(request); }
  void PressReturn(uint32_t window) override { pressed.push_back(window); }
  std::vector<AccessibleRequest> asked;
  std::vector<uint32_t> pressed;
};

// A tree built from Window() under the name picker, fixed bus names and a Recorder, all bound into
// the CallContext that Answer reads.
class Answers : public ::testing::Test {
protected:
  Tree tree = BuildTree(Window(), "picker");
  Names names{":1.0", ":1.1", "/org/a11y/atspi/accessible/root"};
  int32_t application_id = 0;
  Recorder effects;
  // Declared after the members it is built from, because members are initialised in declaration
  // order.
  CallContext context{tree, names, application_id, effects};
};

TEST_F(Answers, PointsNearTheLimitsOfThirtyTwoBitsNeitherOverflowNorHit) {
  // (x, y, coordinates) against the frame; 1: the window's, 2: the parent's.
  struct Case {
    int32_t x, y;
    uint32_t coordinates;
    bool inside;
    std::string hit;
  } cases[] = {
      {700, 115, 0, true, "c2"}, // the bar, on the screen
      {600, 65, 1, true, "c2"},  // the bar, in the window
      {INT32_MAX, INT32_MAX, 1, false, ""},
      {INT32_MAX, INT32_MAX, 2, false, ""},
      {INT32_MIN, INT32_MIN, 1, false, ""},
      {INT32_MAX, 70, 0, false, ""},
  };
  // Each point goes to both Contains and GetAccessibleAtPoint, so the two hit tests must agree.
  // With the frame at 100,50, screen point 700,115 is window point 600,65, and both fall in the
  // bar's box at 550,60, 200 by 20. Points near the 32-bit limits must not wrap round into a hit
  // when the origin is added or subtracted.
  for (const Case &c : cases) {
    for (const char *member : {"Contains", "GetAccessibleAtPoint"}) {
      Owned call = CallOn(kFrame, kComponent, member);
      dbus_message_append_args(call.get(), DBUS_TYPE_INT32, &c.x, DBUS_TYPE_INT32, &c.y, DBUS_TYPE_UINT32,
                               &c.coordinates, DBUS_TYPE_INVALID);
      Message answer = Answer(call.get(), context);
      ASSERT_TRUE(answer) << member;
      ASSERT_EQ(dbus_message_get_type(answer.get()), DBUS_MESSAGE_TYPE_METHOD_RETURN) << member;
      DBusMessageIter it;
      dbus_message_iter_init(answer.get(), &it);
      if (std::string(member) == "Contains") {
        dbus_bool_t inside = FALSE;
        dbus_message_iter_get_basic(&it, &inside);
        EXPECT_EQ(inside != FALSE, c.inside) << c.x << "," << c.y;
      } else {
        // The answer is a struct of a bus name and a path; the iterator skips the name to read the
        // path, which is kNullPath on a miss.
        DBusMessageIter s;
        dbus_message_iter_recurse(&it, &s);
        dbus_message_iter_next(&s);
        const char *path = nullptr;
        dbus_message_iter_get_basic(&s, &path);
        std::string want = c.hit.empty() ? kNullPath : std::string(kPathPrefix) + c.hit;
        EXPECT_EQ(path, want) << c.x << "," << c.y;
      }
    }
  }
}

TEST_F(Answers, ArgumentsOfTheWrongTypeAreTakenAsNothing) {
  // A value set with a string, a child asked by a string, an action by a
  // double: nothing is asked of the engine, and each gets an answer.
  Owned set = CallOn(std::string(kPathPrefix) + "c2", "org.freedesktop.DBus.Properties", "Set");
  const char *of = kValue, *name = "CurrentValue";
  dbus_message_append_args(set.get(), DBUS_TYPE_STRING, &of, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  DBusMessageIter it, v;
  dbus_message_iter_init_append(set.get(), &it);
  // The value goes in a variant holding a string where a number belongs.
  dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "s", &v);
  const char *text = "255";
  dbus_message_iter_append_basic(&v, DBUS_TYPE_STRING, &text);
  dbus_message_iter_close_container(&it, &v);
  Message answer = Answer(set.get(), context);
  ASSERT_TRUE(answer);
  // The string variant gets an error reply instead of a change.
  EXPECT_EQ(dbus_message_get_type(answer.get()), DBUS_MESSAGE_TYPE_ERROR);

  Owned child = CallOn(kFrame, kAccessible, "GetChildAtIndex");
  const char *index = "1";
  // The index is sent as a string instead of an int32.
  dbus_message_append_args(child.get(), DBUS_TYPE_STRING, &index, DBUS_TYPE_INVALID);
  answer = Answer(child.get(), context);
  ASSERT_TRUE(answer);
  EXPECT_EQ(dbus_message_get_type(answer.get()), DBUS_MESSAGE_TYPE_METHOD_RETURN); // child 0

  Owned act = CallOn(std::string(kPathPrefix) + "c1", kAction, "DoAction");
  double one = 1;
  dbus_message_append_args(act.get(), DBUS_TYPE_DOUBLE, &one, DBUS_TYPE_INVALID);
  answer = Answer(act.get(), context);
  ASSERT_TRUE(answer);
  // Taken as action 0, the click.
  ASSERT_EQ(effects.asked.size(), 1u);
  // asked holds only this click, so neither the Set nor the GetChildAtIndex above reached the
  // engine.
  EXPECT_EQ(effects.asked[0].kind, AccessibleRequest::Kind::kClick);

  // A member of the Value interface that the frame does not serve gets the standard UnknownMethod
  // error, not silence.
  Owned unknown = CallOn(kFrame, kValue, "GetCurrentValue");
  answer = Answer(unknown.get(), context);
  ASSERT_TRUE(answer);
  EXPECT_STREQ(dbus_message_get_error_name(answer.get()), "org.freedesktop.DBus.Error.UnknownMethod");
}

// A reply to our serial 3, from a sender, with a body.
Owned Reply(const char *sender, const char *signature, int type = DBUS_MESSAGE_TYPE_METHOD_RETURN) {
  Owned reply(dbus_message_new(type));
  // Reply serial 3 and the sender are the two things the AwaitedCalls test varies or awaits.
  dbus_message_set_reply_serial(reply.get(), 3);
  dbus_message_set_sender(reply.get(), sender);
  if (type == DBUS_MESSAGE_TYPE_ERROR) dbus_message_set_error_name(reply.get(), "org.example.Error");
  DBusMessageIter it, inner;
  dbus_message_iter_init_append(reply.get(), &it);
  std::string kinds = signature;
  // Only (so), (xx), s and i produce a body; any other signature, such as the empty one used for
  // errors, leaves the body empty.
  if (kinds == "(so)" || kinds == "(xx)") {
    dbus_message_iter_open_container(&it, DBUS_TYPE_STRUCT, nullptr, &inner);
    if (kinds == "(so)") {
      const char *name = ":1.2", *path = "/org/a11y/atspi/accessible/root";
      dbus_message_iter_append_basic(&inner, DBUS_TYPE_STRING, &name);
      dbus_message_iter_append_basic(&inner, DBUS_TYPE_OBJECT_PATH, &path);
    } else {
      // Two int64 values give a one-struct body whose member types do not match (so).
      dbus_int64_t big = 0x7fff0000;
      dbus_message_iter_append_basic(&inner, DBUS_TYPE_INT64, &big);
      dbus_message_iter_append_basic(&inner, DBUS_TYPE_INT64, &big);
    }
    dbus_message_iter_close_container(&it, &inner);
  } else if (kinds == "s") {
    const char *text = "x";
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &text);
  } else if (kinds == "i") {
    dbus_int32_t one = 1;
    dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &one);
  }
  return reply;
}

TEST(AwaitedCalls, AReplyIsTakenOnlyFromThePeerAskedWithTheSignatureAsked) {
  auto *connection = reinterpret_cast<DBusConnection *>(0x1);
  struct Case {
    const char *sender, *signature;
    int type;
    bool taken, ok;
  } cases[] = {
      {":1.2", "(so)", DBUS_MESSAGE_TYPE_METHOD_RETURN, true, true},
      {":1.9", "(so)", DBUS_MESSAGE_TYPE_METHOD_RETURN, false, false}, // anyone else
      {":1.2", "s", DBUS_MESSAGE_TYPE_METHOD_RETURN, true, false},
      {":1.2", "i", DBUS_MESSAGE_TYPE_METHOD_RETURN, true, false},
      {":1.2", "(xx)", DBUS_MESSAGE_TYPE_METHOD_RETURN, true, false},
      {":1.2", "", DBUS_MESSAGE_TYPE_ERROR, true, false},
  };
  for (const Case &c : cases) {
    Calls calls;
    // Each case awaits an Embed reply to serial 3 from :1.2 with signature (so). A reply from
    // another sender is not taken. A reply from :1.2 with another signature, or an error, is taken
    // but marked not ok.
    calls.Await(connection, Awaited::kEmbed, 3, ":1.2", "(so)", Clock::now());
    Owned reply = Reply(c.sender, c.signature, c.type);
    std::optional<Response> taken = calls.Match(connection, reply.get());
    EXPECT_EQ(taken.has_value(), c.taken) << c.sender << " " << c.signature;
    if (taken) {
      EXPECT_EQ(taken->ok, c.ok) << c.signature;
    }
    // Once answered, the call takes no further reply.
    EXPECT_EQ(calls.Awaits(Awaited::kEmbed), !c.taken);
    // No call was awaited on connection 0x2, so even a well-formed reply on it is not taken.
    EXPECT_FALSE(calls.Match(reinterpret_cast<DBusConnection *>(0x2), Reply(":1.2", "(so)").get()));
  }
}

TEST(AwaitedCalls, CallsPastTheirLimitAreForgotten) {
  Calls calls;
  auto now = Clock::now();
  calls.Await(nullptr, Awaited::kHello, 1, "org.freedesktop.DBus", "s", now);
  // Timeout gives the time until the earliest awaited call runs out: the full kCallLimit right
  // after awaiting, and -1 once none remain.
  EXPECT_EQ(calls.Timeout(now), static_cast<int>(kCallLimit.count()));
  EXPECT_TRUE(calls.Expired(now).empty());
  // At exactly now + kCallLimit the call counts as expired, so the limit is inclusive.
  auto expired = calls.Expired(now + kCallLimit);
  ASSERT_EQ(expired.size(), 1u);
  EXPECT_EQ(expired[0].first, Awaited::kHello);
  // Expired also forgets what it returns, leaving nothing to wait for.
  EXPECT_EQ(calls.Timeout(now), -1);
}

TEST(LauncherStatus, OnlyBooleansOfItsOwnInterfaceAreRead) {
  auto status_reply = [](const char *value_signature) {
    Owned reply(dbus_message_new(DBUS_MESSAGE_TYPE_METHOD_RETURN));
    DBusMessageIter it, dict, entry, variant;
    dbus_message_iter_init_append(reply.get(), &it);
    // A signature starting with v gives a{sv} holding a variant of the rest, as "vb" holds a
    // boolean. Any other signature gives a dictionary holding a string directly, as "s" gives
    // a{ss}.
    std::string entry_signature = std::string("{s") + (value_signature[0] == 'v' ? "v" : value_signature) + "}";
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, entry_signature.c_str(), &dict);
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    const char *key = "IsEnabled", *text = "true";
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    if (value_signature[0] == 'v') {
      dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, value_signature + 1, &variant);
      if (value_signature[1] == 'b') {
        dbus_bool_t on = TRUE;
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &on);
      } else {
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &text);
      }
      dbus_message_iter_close_container(&entry, &variant);
    } else {
      dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &text);
    }
    dbus_message_iter_close_container(&dict, &entry);
    dbus_message_iter_close_container(&it, &dict);
    return reply;
  };
  // Only an IsEnabled boolean inside a variant is read. A string in a variant, a plain string
  // value or a body that is not a dictionary leaves enabled unset.
  EXPECT_EQ(ReadStatus(status_reply("vb").get()).enabled, true);
  EXPECT_EQ(ReadStatus(status_reply("vs").get()).enabled, std::nullopt);
  EXPECT_EQ(ReadStatus(status_reply("s").get()).enabled, std::nullopt); // a{ss}
  EXPECT_EQ(ReadStatus(Reply(":1.2", "(xx)").get()).enabled, std::nullopt);

  // The signal: its values, and nothing from another interface's.
  Owned signal(dbus_message_new_signal("/org/a11y/bus", "org.freedesktop.DBus.Properties", "PropertiesChanged"));
  const char *interface = "org.a11y.Status";
  dbus_message_append_args(signal.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
  DBusMessageIter it, dict, entry, variant, invalidated;
  dbus_message_iter_init_append(signal.get(), &it);
  dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
  dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  const char *key = "ScreenReaderEnabled";
  dbus_bool_t off = FALSE;
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &variant);
  dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &off);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&dict, &entry);
  dbus_message_iter_close_container(&it, &dict);
  dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &invalidated);
  dbus_message_iter_close_container(&it, &invalidated);
  // ScreenReaderEnabled false comes through as screen_reader. enabled, absent from the signal,
  // stays unset, and ask is false.
  std::optional<Status> change = ReadStatusChange(signal.get());
  ASSERT_TRUE(change);
  EXPECT_EQ(change->screen_reader, false);
  EXPECT_EQ(change->enabled, std::nullopt);
  EXPECT_FALSE(change->ask);
  EXPECT_FALSE(ReadStatusChange(Reply(":1.2", "s").get())); // "x", not org.a11y.Status
}

// TakeMessageBytes always returns 0, as libFuzzer's entry must: what this
// checks is that none of these forged messages (whole, cut short, a byte
// flipped) ends in a fault. A crash fails it in any build; a read out of
// bounds, a leak or undefined behaviour fails it in the sanitizer build,
// which runs it too.
TEST(FuzzEntry, ForgedMessagesFromBytesCauseNoFaultUnderTheSanitizers) {
  std::vector<Owned> messages;
  // Four reply shapes and one call with coordinates at INT32_MAX are marshalled to bytes.
  for (const char *signature : {"(so)", "s", "i", "(xx)"}) messages.push_back(Reply(":1.2", signature));
  Owned at_point = CallOn(kFrame, kComponent, "GetAccessibleAtPoint");
  int32_t big = INT32_MAX;
  uint32_t window = 1;
  dbus_message_append_args(at_point.get(), DBUS_TYPE_INT32, &big, DBUS_TYPE_INT32, &big, DBUS_TYPE_UINT32, &window,
                           DBUS_TYPE_INVALID);
  messages.push_back(std::move(at_point));
  for (const Owned &message : messages) {
    char *bytes = nullptr;
    int size = 0;
    // dbus_message_marshal allocates the bytes, which are freed with dbus_free at the end of each
    // pass.
    ASSERT_TRUE(dbus_message_marshal(message.get(), &bytes, &size));
    TakeMessageBytes(reinterpret_cast<const uint8_t *>(bytes), static_cast<size_t>(size));
    // Cut short, and with a byte flipped.
    TakeMessageBytes(reinterpret_cast<const uint8_t *>(bytes), static_cast<size_t>(size / 2));
    // The byte is flipped after the half-length pass, so the last pass sees the whole message with
    // only its final byte changed.
    bytes[size - 1] ^= 0x55;
    TakeMessageBytes(reinterpret_cast<const uint8_t *>(bytes), static_cast<size_t>(size));
    dbus_free(bytes);
  }
}

} // namespace
} // namespace kv2d::platform::accessibility
