// Writes the seeds of the accessibility target into a directory, each a
// message as libdbus marshals it: for every object of the target's sample
// tree, a call of each method of each interface the object has (and of the
// properties, read and set), with arguments that reach the method's work (a
// child's index, a point inside the object, offsets in its text); a call
// of the cache and one of an object that is not there; and the replies and
// signals the server reads.
//
//   accessibility_seeds DIRECTORY
#include <dbus/dbus.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kv2d/linux/accessibility/properties.h"
#include "kv2d/linux/accessibility/tree.h"
#include "tests/fuzz/message_from_bytes.h"

namespace {

using namespace kv2d::platform::accessibility;

// Set from the command line by main; Save puts every seed under it.
std::string directory;
// The number of files Save has written, printed at the end.
int written = 0;

// Appends values to a message.
struct Args {
  // Before use this is set up by dbus_message_iter_init_append for a whole message, or by Open for
  // a container.
  DBusMessageIter it;
  // The value is passed by address, as libdbus requires; for a string that is the address of the
  // char pointer.
  void Basic(int type, const void *value) { dbus_message_iter_append_basic(&it, type, value); }
  // Each appender returns *this through the comma operator, so calls chain, as in
  // a.I(x).I(y).U(0).
  Args &S(const char *text) { return Basic(DBUS_TYPE_STRING, &text), *this; }
  Args &I(dbus_int32_t value) { return Basic(DBUS_TYPE_INT32, &value), *this; }
  Args &U(dbus_uint32_t value) { return Basic(DBUS_TYPE_UINT32, &value), *this; }
  Args &B(bool on) {
    // Converted first because libdbus reads a dbus_bool_t, which is wider than a C++ bool.
    dbus_bool_t value = on;
    return Basic(DBUS_TYPE_BOOLEAN, &value), *this;
  }
  // Opens a container on this iterator, lets body fill a fresh Args that holds the sub-iterator,
  // then closes it. The signature is the element type for arrays and variants, and nullptr for
  // structs and dict entries. The close must come after body so that the container's contents are
  // complete.
  Args &Open(int type, const char *signature, const std::function<void(Args &)> &body) {
    Args inner;
    dbus_message_iter_open_container(&it, type, signature, &inner.it);
    body(inner);
    dbus_message_iter_close_container(&it, &inner.it);
    return *this;
  }
  // An (so) struct made of a bus name and an object path, the shape used by the Embedded call and
  // by the "embedded" reply.
  Args &Reference(const char *name, const char *path) {
    return Open(DBUS_TYPE_STRUCT, nullptr, [&](Args &s) {
      s.S(name);
      // The object path is appended through the address of its char pointer, the same way as a
      // string.
      s.Basic(DBUS_TYPE_OBJECT_PATH, &path);
    });
  }
  // An a{sv} of booleans.
  Args &Flags(const std::vector<const char *> &names) {
    // Each name becomes a dict entry holding a variant true; for example, Flags({"IsEnabled"})
    // gives {"IsEnabled": <true>}.
    return Open(DBUS_TYPE_ARRAY, "{sv}", [&](Args &a) {
      for (const char *name : names) {
        a.Open(DBUS_TYPE_DICT_ENTRY, nullptr, [&](Args &e) {
          e.S(name);
          e.Open(DBUS_TYPE_VARIANT, "b", [](Args &v) { v.B(true); });
        });
      }
    });
  }
};

// Marshals the message into the file name under directory, overwriting any file already there,
// then releases the message, so the caller must not touch it afterwards. A failure to marshal or
// write ends the program with status 1.
void Save(DBusMessage *message, const std::string &name) {
  // Every seed carries the same serial, 7, so the files depend only on what each message holds.
  dbus_message_set_serial(message, 7);
  char *bytes = nullptr;
  int length = 0;
  if (!dbus_message_marshal(message, &bytes, &length)) {
    fprintf(stderr, "cannot marshal %s\n", name.c_str());
    exit(1);
  }
  std::string file = directory + "/" + name;
  FILE *out = fopen(file.c_str(), "wb");
  if (out == nullptr || fwrite(bytes, 1, static_cast<size_t>(length), out) != static_cast<size_t>(length) ||
      fclose(out) != 0) {
    perror(file.c_str());
    exit(1);
  }
  // The marshalled buffer comes from libdbus and is released with dbus_free.
  dbus_free(bytes);
  dbus_message_unref(message);
  ++written;
}

// A call of member of interface on path, its arguments written by args.
void Call(const std::string &path, const char *interface, const char *member,
          const std::function<void(Args &)> &args = nullptr, const std::string &tag = "") {
  // Addressed to ":1.1", the first name in the Names that TakeMessageBytes answers with.
  DBusMessage *message = dbus_message_new_method_call(":1.1", path.c_str(), interface, member);
  Args out;
  dbus_message_iter_init_append(message, &out.it);
  // An empty args leaves the call without arguments.
  if (args) args(out);
  // The last segment of the path names the file. For a path ending in "/c2" and member GetRole,
  // the file is "call-c2-GetRole"; a tag such as "outside" gives "call-c2-GetRole-outside", which
  // keeps calls of the same member from overwriting each other's file.
  std::string object = path.substr(path.rfind('/') + 1);
  Save(message, "call-" + object + "-" + member + (tag.empty() ? "" : "-" + tag));
}

// The calls of one interface on one object.
void CallsOf(const std::string &path, const Item &item, const std::string &interface) {
  // Points into interface, which outlives every use in this function.
  const char *of = interface.c_str();
  // Inside the object, in screen and window coordinates.
  const int x = item.screen.x + 1, y = item.screen.y + 1;
  if (interface == kAccessible) {
    // Index 0 goes through the child lookup; -1, tagged "outside", tests the out-of-range path.
    Call(path, of, "GetChildAtIndex", [](Args &a) { a.I(0); });
    Call(
        path, of, "GetChildAtIndex", [](Args &a) { a.I(-1); }, "outside");
    for (const char *member :
         {"GetChildren", "GetIndexInParent", "GetRelationSet", "GetRole", "GetRoleName", "GetLocalizedRoleName",
          "GetState", "GetAttributes", "GetApplication", "GetInterfaces"}) {
      Call(path, of, member);
    }
  } else if (interface == kApplication) {
    Call(path, of, "GetLocale", [](Args &a) { a.U(0); });
    Call(path, of, "GetApplicationBusAddress");
    Call(path, of, "RegisterEventListener", [](Args &a) { a.S("object:"); });
    Call(path, of, "DeregisterEventListener", [](Args &a) { a.S("object:"); });
    // Sent to the same object on the Socket interface, with a reference to the root object at
    // ":1.0".
    Call(path, "org.a11y.atspi.Socket", "Embedded",
         [](Args &a) { a.Reference(":1.0", "/org/a11y/atspi/accessible/root"); });
  } else if (interface == kComponent) {
    // Each of the three coordinate values gets its own file through its tag.
    for (dbus_uint32_t coordinates : {0u, 1u, 2u}) {
      std::string tag = std::to_string(coordinates);
      Call(
          path, of, "Contains", [&](Args &a) { a.I(x).I(y).U(coordinates); }, tag);
      Call(
          path, of, "GetExtents", [&](Args &a) { a.U(coordinates); }, tag);
      Call(
          path, of, "GetPosition", [&](Args &a) { a.U(coordinates); }, tag);
    }
    // The first child's corner, for the object that has children.
    int at_x = x, at_y = y;
    // A parent's point moves onto its first child so that the lookup finds a child; .at throws if
    // that child's id is not among the items.
    if (!item.children.empty()) {
      const Item &child = SampleTree().items.at(item.children.front());
      at_x = child.screen.x + 1, at_y = child.screen.y + 1;
    }
    Call(path, of, "GetAccessibleAtPoint", [&](Args &a) { a.I(at_x).I(at_y).U(0); });
    for (const char *member : {"GetSize", "GetLayer", "GetMDIZOrder", "GetAlpha", "GrabFocus"}) {
      Call(path, of, member);
    }
    Call(path, of, "ScrollTo", [](Args &a) { a.U(0); });
  } else if (interface == kAction) {
    for (const char *member : {"GetName", "GetLocalizedName", "GetDescription", "GetKeyBinding", "DoAction"}) {
      // Every action member is asked for index 0, and GetName is also asked for index 1 under the
      // "outside" tag.
      Call(path, of, member, [](Args &a) { a.I(0); });
    }
    Call(
        path, of, "GetName", [](Args &a) { a.I(1); }, "outside");
    Call(path, of, "GetActions");
  } else if (interface == kText) {
    // The whole-range request uses start 0 and end -1; the "part" request asks for offsets 1 to 3.
    Call(path, of, "GetText", [](Args &a) { a.I(0).I(-1); });
    Call(
        path, of, "GetText", [](Args &a) { a.I(1).I(3); }, "part");
    Call(path, of, "GetCharacterAtOffset", [](Args &a) { a.I(1); });
    for (const char *member : {"GetStringAtOffset", "GetTextAtOffset", "GetTextBeforeOffset", "GetTextAfterOffset"}) {
      // Each offset query is made with two boundary values, the second stored under the "line"
      // tag.
      Call(path, of, member, [](Args &a) { a.I(1).U(0); });
      Call(
          path, of, member, [](Args &a) { a.I(1).U(2); }, "line");
    }
    Call(path, of, "GetCharacterExtents", [](Args &a) { a.I(0).U(0); });
    Call(path, of, "GetRangeExtents", [](Args &a) { a.I(0).I(2).U(0); });
    Call(path, of, "GetOffsetAtPoint", [&](Args &a) { a.I(x).I(y).U(0); });
    Call(path, of, "GetSelection", [](Args &a) { a.I(0); });
    Call(
        path, of, "GetAttributes", [](Args &a) { a.I(0); }, "text");
    Call(path, of, "GetAttributeRun", [](Args &a) { a.I(0).B(false); });
    Call(path, of, "SetCaretOffset", [](Args &a) { a.I(1); });
    Call(path, of, "AddSelection", [](Args &a) { a.I(0).I(1); });
    Call(path, of, "SetSelection", [](Args &a) { a.I(0).I(0).I(1); });
    Call(path, of, "RemoveSelection", [](Args &a) { a.I(0); });
    for (const char *member : {"GetNSelections", "GetDefaultAttributes", "GetDefaultAttributeSet"}) {
      Call(path, of, member);
    }
  }
  // Its properties, one by one and all at once.
  constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
  // One Get for each property name PropertyNames gives for this interface, each tagged with
  // interface and name, then a single GetAll.
  for (const char *name : PropertyNames(interface)) {
    Call(
        path, kProperties, "Get", [&](Args &a) { a.S(of).S(name); }, of + std::string("-") + name);
  }
  Call(
      path, kProperties, "GetAll", [&](Args &a) { a.S(of); }, of);
}

// The messages that are not calls: replies to what the server asks, and
// the signals it listens to.
void Answers() {
  // A method return needs a call to answer, so a throwaway call with serial 3 provides the reply
  // serial and is released at once. TakeMessageBytes awaits whatever serial and sender the reply
  // carries, so these replies get matched.
  auto reply = [](const char *name, const std::function<void(Args &)> &args) {
    DBusMessage *call = dbus_message_new_method_call(":1.0", "/", "x.y", "z");
    dbus_message_set_serial(call, 3);
    DBusMessage *message = dbus_message_new_method_return(call);
    dbus_message_unref(call);
    dbus_message_set_sender(message, ":1.0");
    Args out;
    dbus_message_iter_init_append(message, &out.it);
    args(out);
    Save(message, std::string("reply-") + name);
  };
  // The three reply bodies: an object reference, a status a{sv} of two booleans, and a bus address
  // string.
  reply("embedded", [](Args &a) { a.Reference(":1.0", "/org/a11y/atspi/accessible/root"); });
  reply("status", [](Args &a) { a.Flags({"IsEnabled", "ScreenReaderEnabled"}); });
  reply("address", [](Args &a) { a.S("unix:path=/tmp/bus"); });
  auto signal = [](const char *name, const char *path, const char *interface, const char *member,
                   const std::function<void(Args &)> &args) {
    DBusMessage *message = dbus_message_new_signal(path, interface, member);
    dbus_message_set_sender(message, ":1.0");
    Args out;
    dbus_message_iter_init_append(message, &out.it);
    args(out);
    Save(message, std::string("signal-") + name);
  };
  // The body is the interface name, the changed properties as a{sv}, and the invalidated names as
  // an array of strings.
  signal("status", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "PropertiesChanged", [](Args &a) {
    a.S("org.a11y.Status").Flags({"IsEnabled"});
    a.Open(DBUS_TYPE_ARRAY, "s", [](Args &names) { names.S("ScreenReaderEnabled"); });
  });
  // The body is the name, its old owner and its new owner.
  signal("owner", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged",
         [](Args &a) { a.S("org.a11y.atspi.Registry").S(":1.0").S(":1.2"); });
}

} // namespace

// Exits with 2 on wrong usage. The directory must already exist, because Save exits with 1 if it
// cannot write there.
int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  directory = argv[1];
  for (const auto &[path, item] : SampleTree().items) {
    // Each item of the sample tree gets the calls of every interface its kind has, plus an
    // Introspect.
    for (const char *name : InterfacesOf(item.kind)) CallsOf(path, item, name);
    Call(path, "org.freedesktop.DBus.Introspectable", "Introspect");
  }
  // A property Set carrying a double, sent to the object c2.
  Call(std::string(kPathPrefix) + "c2", "org.freedesktop.DBus.Properties", "Set", [](Args &a) {
    a.S(kValue).S("CurrentValue").Open(DBUS_TYPE_VARIANT, "d", [](Args &v) {
      double value = 128;
      v.Basic(DBUS_TYPE_DOUBLE, &value);
    });
  });
  Call(kRootPath, "org.freedesktop.DBus.Properties", "Set",
       [](Args &a) { a.S(kApplication).S("Id").Open(DBUS_TYPE_VARIANT, "i", [](Args &v) { v.I(5); }); });
  Call(kCachePath, "org.a11y.atspi.Cache", "GetItems");
  // "gone" names no object in the tree, so this call reaches the path for an unknown object.
  Call(std::string(kPathPrefix) + "gone", kAccessible, "GetRole");
  Answers();
  printf("%d seeds in %s\n", written, directory.c_str());
  return 0;
}
