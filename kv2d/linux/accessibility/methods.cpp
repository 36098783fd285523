/*
 * Answers incoming AT-SPI2 method calls on the objects of the accessibility tree. Answer finds the
 * item at the target path and picks a handler from kMethods by interface and member, checking that
 * the item's kind implements that interface. It then runs the handler on a Call that bundles the
 * message, the shared context, the item and a Reader over the arguments. Handlers consume
 * arguments in order, with absent or mistyped ones read as 0 or empty, and leave a reply or an
 * error in call.answer. Changes a client asks for are passed to context.effects as requests rather
 * than done here.
 */
#include "kv2d/linux/accessibility/methods.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "kv2d/linux/accessibility/properties.h"
#include "kv2d/linux/accessibility/utf8.h"
#include "kv2d/version.h"

namespace kv2d::platform::accessibility {
namespace {

constexpr char kUnknownMethod[] = "org.freedesktop.DBus.Error.UnknownMethod";
constexpr char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";

// One call being answered.
struct Call {
  // The path and item refer to Answer's local string and to the entry in context.tree; they are
  // valid only while the handler runs.
  DBusMessage *message;
  CallContext &context;
  const std::string &path;
  const Item &item; // for the cache's GetItems, the root
  Reader args;
  Message answer;

  // Replaces any earlier answer. A null body gives an empty return. If the return cannot be
  // allocated, answer stays null and nothing is sent.
  void Reply(const std::function<void(Writer &)> &body) {
    answer.reset(LoadDBus()->dbus_message_new_method_return(message));
    if (answer && body) {
      Writer out(answer.get());
      body(out);
    }
  }
  void Fail(const char *error, const char *text) {
    answer.reset(LoadDBus()->dbus_message_new_error(message, error, text));
  }
  // Each call consumes one argument, whether or not it had the expected type.
  int64_t NextInt() { return args.Int().value_or(0); }
  std::string NextString() { return args.String().value_or(std::string()); }

  // Coordinates: 0 the screen, 1 the window, 2 the parent.
  SDL_Point Origin(int64_t coordinates) const {
    // coordinates 1 walks up the parents until it reaches a frame or an alert. If a parent is
    // missing on the way, it uses the last item reached. coordinates 2 uses the direct parent's
    // position, or the screen origin if there is none. Any other value, 0 included, gives (0, 0).
    const Tree &tree = context.tree;
    if (coordinates == 1) {
      const Item *top = &item;
      while (top->kind != Kind::kFrame && top->kind != Kind::kAlert) {
        auto parent = tree.items.find(top->parent);
        if (parent == tree.items.end()) break;
        top = &parent->second;
      }
      return {top->screen.x, top->screen.y};
    }
    if (coordinates == 2) {
      if (auto parent = tree.items.find(item.parent); parent != tree.items.end()) {
        return {parent->second.screen.x, parent->second.screen.y};
      }
    }
    return {0, 0};
  }
  // A point a client names, in screen coordinates, without overflow.
  std::pair<int64_t, int64_t> Point() {
    // The reads follow the argument order: x, y, then the coordinate type. The sum is done in
    // int64, so two int32-range values cannot overflow. For example, x=10 and y=5 with type 1
    // under a frame at (100, 200) give (110, 205).
    int64_t x = NextInt(), y = NextInt();
    SDL_Point at = Origin(NextInt());
    return {x + at.x, y + at.y};
  }
};

using Handler = void (*)(Call &call);

// Answers with one value written by write.
template <typename Write> void ReplyWith(Call &call, Write write) {
  call.Reply([&](Writer &out) { write(out); });
}

// For example, 3000000000 becomes 2147483647 and -3000000000 becomes -2147483648.
int32_t Clamp32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// ---- org.freedesktop.DBus.Properties ----

void PropertiesGet(Call &call) {
  std::string of = call.NextString(), name = call.NextString();
  // WriteProperty may fail after the Writer exists, so the reply is built aside. On failure it is
  // dropped when it goes out of scope, and Fail sets the error as the answer instead.
  Message reply(LoadDBus()->dbus_message_new_method_return(call.message));
  if (!reply) return;
  Writer out(reply.get());
  if (Implements(call.item.kind, of) &&
      WriteProperty(out, call.item, call.path, of, name, call.context.names, call.context.application_id)) {
    call.answer = std::move(reply);
  } else {
    call.Fail("org.freedesktop.DBus.Error.UnknownProperty", "no such property");
  }
}

void PropertiesGetAll(Call &call) {
  std::string of = call.NextString();
  call.Reply([&](Writer &out) {
    out.Container(DBUS_TYPE_ARRAY, "{sv}", [&](Writer &a) {
      // An interface the item lacks gives an empty dict, not an error.
      if (!Implements(call.item.kind, of)) return;
      for (const char *name : PropertyNames(of)) {
        a.Container(DBUS_TYPE_DICT_ENTRY, nullptr, [&](Writer &e) {
          e.String(name);
          WriteProperty(e, call.item, call.path, of, name, call.context.names, call.context.application_id);
        });
      }
    });
  });
}

void PropertiesSet(Call &call) {
  std::string of = call.NextString(), name = call.NextString();
  // The new value comes wrapped in a variant. Only two properties take a value: a scroll bar's
  // CurrentValue as a double, and the Application Id as an int32. A wrong variant type, a missing
  // variant, or any other property falls through to PropertyReadOnly.
  if (std::optional<Reader> variant = call.args.Enter(DBUS_TYPE_VARIANT)) {
    int type = variant->type();
    if (of == kValue && name == "CurrentValue" && call.item.kind == Kind::kScrollBar && type == DBUS_TYPE_DOUBLE) {
      double value = variant->Double().value_or(0);
      // Queued as a request; the reply does not wait for it to take effect.
      call.context.effects.Ask({AccessibleRequest::Kind::kSetValue, call.item.control, value});
      call.Reply(nullptr);
      return;
    }
    if (of == kApplication && name == "Id" && type == DBUS_TYPE_INT32) {
      // Stored in the context, where later Properties calls read it as the application id.
      call.context.application_id = static_cast<int32_t>(variant->Int().value_or(0));
      call.Reply(nullptr);
      return;
    }
  }
  call.Fail("org.freedesktop.DBus.Error.PropertyReadOnly", "the property cannot be set");
}

// ---- org.a11y.atspi.Accessible ----

void GetChildAtIndex(Call &call) {
  int64_t index = call.NextInt();
  // Compared in int64, so a negative or oversized index is rejected before the cast to size_t.
  if (index < 0 || index >= static_cast<int64_t>(call.item.children.size())) {
    call.Fail(kInvalidArgs, "no such child");
    return;
  }
  ReplyWith(call,
            [&](Writer &o) { WriteReference(o, call.context.names, call.item.children[static_cast<size_t>(index)]); });
}
void GetChildren(Call &call) {
  ReplyWith(call, [&](Writer &o) {
    o.Container(DBUS_TYPE_ARRAY, "(so)", [&](Writer &a) {
      for (const std::string &child : call.item.children) WriteReference(a, call.context.names, child);
    });
  });
}
void GetIndexInParent(Call &call) {
  // The root reports -1; every other item reports its stored index.
  ReplyWith(call, [&](Writer &o) { o.Int(call.path == kRootPath ? -1 : call.item.index); });
}
void GetRelationSet(Call &call) {
  // An empty relation set.
  ReplyWith(call, [](Writer &o) { o.Container(DBUS_TYPE_ARRAY, "(ua(so))", [](Writer &) {}); });
}
void GetRole(Call &call) {
  ReplyWith(call, [&](Writer &o) { o.Uint(RoleOf(call.item.kind)); });
}
void GetRoleName(Call &call) {
  ReplyWith(call, [&](Writer &o) { o.String(RoleName(call.item.kind)); });
}
void GetState(Call &call) {
  ReplyWith(call, [&](Writer &o) {
    o.Container(DBUS_TYPE_ARRAY, "u", [&](Writer &a) {
      for (uint32_t word : StatesOf(call.item)) a.Uint(word);
    });
  });
}
void GetAttributes(Call &call) {
  ReplyWith(call, [](Writer &o) {
    o.Container(DBUS_TYPE_ARRAY, "{ss}", [](Writer &a) {
      a.Container(DBUS_TYPE_DICT_ENTRY, nullptr, [](Writer &e) {
        e.String("toolkit");
        e.String(kv2d::kEngineName);
      });
    });
  });
}
void GetApplication(Call &call) {
  ReplyWith(call, [&](Writer &o) { WriteReference(o, call.context.names, kRootPath); });
}
void GetInterfaces(Call &call) {
  ReplyWith(call, [&](Writer &o) {
    o.Container(DBUS_TYPE_ARRAY, "s", [&](Writer &a) {
      for (const char *name : InterfacesOf(call.item.kind)) a.String(name);
    });
  });
}

// ---- org.a11y.atspi.Application ----

void GetLocale(Call &call) {
  ReplyWith(call, [](Writer &o) { o.String("zh_CN.UTF-8"); });
}
void EmptyString(Call &call) {
  ReplyWith(call, [](Writer &o) { o.String(""); });
}
// An empty return, for calls that need only an acknowledgement.
void Nothing(Call &call) { call.Reply(nullptr); }
void False(Call &call) {
  ReplyWith(call, [](Writer &o) { o.Bool(false); });
}

// ---- org.a11y.atspi.Component ----

void Contains(Call &call) {
  std::pair<int64_t, int64_t> point = call.Point();
  ReplyWith(call, [&](Writer &o) { o.Bool(Inside(call.item.screen, point.first, point.second)); });
}
void GetAccessibleAtPoint(Call &call) {
  auto [x, y] = call.Point();
  std::string hit;
  // Only direct children are tested. When several contain the point, the last one in children
  // wins. When none does, hit stays empty and the reply is the null reference.
  for (const std::string &child : call.item.children) {
    auto found = call.context.tree.items.find(child);
    if (found != call.context.tree.items.end() && Inside(found->second.screen, x, y)) hit = child;
  }
  ReplyWith(call, [&](Writer &o) { WriteReference(o, call.context.names, hit); });
}
void GetExtents(Call &call) {
  // The position is made relative to the chosen origin and clamped to int32; the size is sent
  // unchanged.
  SDL_Point at = call.Origin(call.NextInt());
  const SDL_Rect &r = call.item.screen;
  ReplyWith(call, [&](Writer &o) {
    o.Container(DBUS_TYPE_STRUCT, nullptr, [&](Writer &s) {
      s.Int(Clamp32(int64_t{r.x} - at.x));
      s.Int(Clamp32(int64_t{r.y} - at.y));
      s.Int(r.w);
      s.Int(r.h);
    });
  });
}
void GetPosition(Call &call) {
  SDL_Point at = call.Origin(call.NextInt());
  ReplyWith(call, [&](Writer &o) {
    o.Int(Clamp32(int64_t{call.item.screen.x} - at.x));
    o.Int(Clamp32(int64_t{call.item.screen.y} - at.y));
  });
}
void GetSize(Call &call) {
  ReplyWith(call, [&](Writer &o) {
    o.Int(call.item.screen.w);
    o.Int(call.item.screen.h);
  });
}
void GetLayer(Call &call) {
  // 7: a window; 3: a widget.
  bool window = call.item.kind == Kind::kFrame || call.item.kind == Kind::kAlert;
  ReplyWith(call, [&](Writer &o) { o.Uint(window ? 7 : 3); });
}
void GetMDIZOrder(Call &call) {
  // -1 for every item.
  ReplyWith(call, [](Writer &o) { o.Int16(-1); });
}
void GetAlpha(Call &call) {
  ReplyWith(call, [](Writer &o) { o.Double(1.0); });
}
void GrabFocus(Call &call) {
  // Only buttons and scroll bars take focus. The reply says whether a focus request was made.
  bool can = call.item.kind == Kind::kButton || call.item.kind == Kind::kScrollBar;
  if (can) call.context.effects.Ask({AccessibleRequest::Kind::kFocus, call.item.control, 0});
  ReplyWith(call, [&](Writer &o) { o.Bool(can); });
}

// ---- org.a11y.atspi.Action: one action, 0, "click" ----

bool ActionZero(Call &call) {
  // Consumes the action index. Any index other than 0 sets an InvalidArgs error, and the caller
  // must then return without replying.
  if (call.NextInt() == 0) return true;
  call.Fail(kInvalidArgs, "there is one action, 0");
  return false;
}
void ActionName(Call &call) {
  if (ActionZero(call)) ReplyWith(call, [](Writer &o) { o.String("click"); });
}
void ActionEmpty(Call &call) {
  // The index is already consumed here, so EmptyString reads no arguments.
  if (ActionZero(call)) EmptyString(call);
}
void GetActions(Call &call) {
  ReplyWith(call, [](Writer &o) {
    o.Container(DBUS_TYPE_ARRAY, "(sss)", [](Writer &a) {
      a.Container(DBUS_TYPE_STRUCT, nullptr, [](Writer &s) {
        s.String("click");
        s.String("");
        s.String("");
      });
    });
  });
}
void DoAction(Call &call) {
  if (!ActionZero(call)) return;
  if (call.item.kind == Kind::kButton) {
    call.context.effects.Ask({AccessibleRequest::Kind::kClick, call.item.control, 0});
  } else {
    // The box's OK: its own Return key, which closes it as OK does.
    call.context.effects.PressReturn(static_cast<uint32_t>(call.item.control));
  }
  ReplyWith(call, [](Writer &o) { o.Bool(true); });
}

// ---- org.a11y.atspi.Text: one line, no selection ----

void GetText(Call &call) {
  int64_t from = call.NextInt(), to = call.NextInt();
  // Both offsets go to Characters as read, in characters of the item's name.
  ReplyWith(call, [&](Writer &o) { o.String(Characters(call.item.name, from, to)); });
}
void GetCharacterAtOffset(Call &call) {
  int64_t at = call.NextInt();
  ReplyWith(call, [&](Writer &o) { o.Int(CodePointAt(call.item.name, at)); });
}
// A character for the character granularity (and boundary 0); the whole
// text, one line, for every other.
void TextAround(Call &call, int before_after) {
  // For example, with the name "abc" the count is 3. Character unit 0 at offset 1 gives ("b", 1,
  // 2), and at offset 5 gives ("", 3, 3). Any other unit gives ("abc", 0, 3) for At, ("", 0, 0)
  // for Before and ("", 3, 3) for After.
  const int64_t count = CharacterCount(call.item.name);
  int64_t at = call.NextInt(), unit = call.NextInt();
  int64_t from = 0, to = count;
  if (unit == 0) {
    from = std::clamp<int64_t>(at, 0, count);
    to = std::min<int64_t>(from + 1, count);
  } else if (before_after != 0) {
    from = to = before_after < 0 ? 0 : count;
  }
  ReplyWith(call, [&](Writer &o) {
    o.String(Characters(call.item.name, from, to));
    o.Int(Clamp32(from));
    o.Int(Clamp32(to));
  });
}
void TextAt(Call &call) { TextAround(call, 0); }
void TextBefore(Call &call) { TextAround(call, -1); }
void TextAfter(Call &call) { TextAround(call, 1); }
void GetCharacterExtents(Call &call) {
  const SDL_Rect &r = call.item.screen;
  ReplyWith(call, [&](Writer &o) {
    // Every offset gets the whole item's screen rectangle; the offset and coordinate-type
    // arguments are not read.
    for (int v : {r.x, r.y, r.w, r.h}) o.Int(v);
  });
}
void ZeroInt(Call &call) {
  ReplyWith(call, [](Writer &o) { o.Int(0); });
}
void GetSelection(Call &call) {
  ReplyWith(call, [](Writer &o) {
    o.Int(0);
    o.Int(0);
  });
}
void GetOffsetAtPoint(Call &call) {
  // -1 at every point: no point maps to a character.
  ReplyWith(call, [](Writer &o) { o.Int(-1); });
}
void GetTextAttributes(Call &call) {
  ReplyWith(call, [&](Writer &o) {
    o.Container(DBUS_TYPE_ARRAY, "{ss}", [](Writer &) {});
    o.Int(0);
    // A single run with no attributes, covering the whole text.
    o.Int(static_cast<int32_t>(CharacterCount(call.item.name)));
  });
}
void GetDefaultAttributes(Call &call) {
  ReplyWith(call, [](Writer &o) { o.Container(DBUS_TYPE_ARRAY, "{ss}", [](Writer &) {}); });
}

void Introspect(Call &call) {
  ReplyWith(call, [](Writer &o) { o.String("<node/>"); });
}

// An empty member makes the entry the fallback for any member of its interface that has no entry
// of its own.
struct Method {
  std::string_view interface;
  std::string_view member; // empty: any other member of the interface
  Handler handle;
};

constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// For an interface, the item must implement it (the Properties, Socket and
// Introspectable interfaces are every object's).
const Method kMethods[] = {
    {kProperties, "Get", PropertiesGet},
    {kProperties, "GetAll", PropertiesGetAll},
    {kProperties, "Set", PropertiesSet},
    {kAccessible, "GetChildAtIndex", GetChildAtIndex},
    {kAccessible, "GetChildren", GetChildren},
    {kAccessible, "GetIndexInParent", GetIndexInParent},
    {kAccessible, "GetRelationSet", GetRelationSet},
    {kAccessible, "GetRole", GetRole},
    {kAccessible, "GetRoleName", GetRoleName},
    {kAccessible, "GetLocalizedRoleName", GetRoleName},
    {kAccessible, "GetState", GetState},
    {kAccessible, "GetAttributes", GetAttributes},
    {kAccessible, "GetApplication", GetApplication},
    {kAccessible, "GetInterfaces", GetInterfaces},
    {kApplication, "GetLocale", GetLocale},
    {kApplication, "GetApplicationBusAddress", EmptyString},
    {kApplication, "RegisterEventListener", Nothing},
    {kApplication, "DeregisterEventListener", Nothing},
    {"org.a11y.atspi.Socket", "Embedded", Nothing},
    {kComponent, "Contains", Contains},
    {kComponent, "GetAccessibleAtPoint", GetAccessibleAtPoint},
    {kComponent, "GetExtents", GetExtents},
    {kComponent, "GetPosition", GetPosition},
    {kComponent, "GetSize", GetSize},
    {kComponent, "GetLayer", GetLayer},
    {kComponent, "GetMDIZOrder", GetMDIZOrder},
    {kComponent, "GetAlpha", GetAlpha},
    {kComponent, "GrabFocus", GrabFocus},
    {kComponent, "", False}, // moving and scrolling: not ours to do
    {kAction, "GetName", ActionName},
    {kAction, "GetLocalizedName", ActionName},
    {kAction, "GetDescription", ActionEmpty},
    {kAction, "GetKeyBinding", ActionEmpty},
    {kAction, "GetActions", GetActions},
    {kAction, "DoAction", DoAction},
    {kText, "GetText", GetText},
    {kText, "GetCharacterAtOffset", GetCharacterAtOffset},
    {kText, "GetStringAtOffset", TextAt},
    {kText, "GetTextAtOffset", TextAt},
    {kText, "GetTextBeforeOffset", TextBefore},
    {kText, "GetTextAfterOffset", TextAfter},
    {kText, "GetCharacterExtents", GetCharacterExtents},
    {kText, "GetRangeExtents", GetCharacterExtents},
    {kText, "GetNSelections", ZeroInt},
    {kText, "GetSelection", GetSelection},
    {kText, "GetOffsetAtPoint", GetOffsetAtPoint},
    {kText, "GetAttributes", GetTextAttributes},
    {kText, "GetAttributeRun", GetTextAttributes},
    {kText, "GetDefaultAttributes", GetDefaultAttributes},
    {kText, "GetDefaultAttributeSet", GetDefaultAttributes},
    {kText, "SetCaretOffset", False},
    {kText, "AddSelection", False},
    {kText, "RemoveSelection", False},
    {kText, "SetSelection", False},
    {"org.freedesktop.DBus.Introspectable", "Introspect", Introspect},
};

// Interfaces that every object answers to, whatever its kind.
bool EveryObjects(std::string_view interface) {
  return interface == kProperties || interface == "org.a11y.atspi.Socket" ||
         interface == "org.freedesktop.DBus.Introspectable";
}

// An exact member match wins over the fallback, wherever each sits in the table. For example, a
// Component call named ScrollTo, which has no entry of its own, reaches False.
const Method *Find(const std::string &interface, const std::string &member, Kind kind) {
  if (!EveryObjects(interface) && !Implements(kind, interface)) return nullptr;
  const Method *any = nullptr;
  for (const Method &method : kMethods) {
    if (method.interface != interface) continue;
    if (method.member == member) return &method;
    if (method.member.empty()) any = &method;
  }
  return any;
}

} // namespace

Message Answer(DBusMessage *message, CallContext &context) {
  const DBusLibrary &dbus = *LoadDBus();
  // A missing header field reads as an empty string.
  auto text = [](const char *value) { return std::string(value != nullptr ? value : ""); };
  const std::string path = text(dbus.dbus_message_get_path(message));
  const std::string interface = text(dbus.dbus_message_get_interface(message));
  const std::string member = text(dbus.dbus_message_get_member(message));
  Message answer;
  // GetItems is matched on path and member alone, before any object lookup. It returns every item
  // of the tree.
  if (path == kCachePath && member == "GetItems") {
    answer.reset(dbus.dbus_message_new_method_return(message));
    if (answer) {
      Writer out(answer.get());
      out.Container(DBUS_TYPE_ARRAY, kCacheItemSignature, [&](Writer &a) {
        for (const auto &[p, item] : context.tree.items) WriteCacheItem(a, context.names, p, item);
      });
    }
  } else if (auto found = context.tree.items.find(path); found == context.tree.items.end()) {
    answer.reset(dbus.dbus_message_new_error(message, "org.freedesktop.DBus.Error.UnknownObject", "no such object"));
  } else if (const Method *method = Find(interface, member, found->second.kind); method == nullptr) {
    answer.reset(dbus.dbus_message_new_error(message, kUnknownMethod, "no such method or interface"));
  } else {
    // The Reader starts at the first argument, and the answer starts out null.
    Call call{message, context, path, found->second, Reader(message), nullptr};
    method->handle(call);
    answer = std::move(call.answer);
  }
  // When the caller wants no reply, the answer is built and then dropped, but any request a
  // handler made through effects still stands.
  if (dbus.dbus_message_get_no_reply(message)) answer.reset();
  return answer;
}

} // namespace kv2d::platform::accessibility
