// The methods clients call on our objects, answered from the tree the
// server holds: a table of interface, member and handler.
#pragma once

#include <cstdint>
#include <string>

#include "kv2d/linux/accessibility/dbus_library.h"
#include "kv2d/linux/accessibility/messages.h"
#include "kv2d/linux/accessibility/tree.h"
#include "kv2d/platform_functions.h"

namespace kv2d::platform::accessibility {

// What a call may do besides answering: ask the engine for something, or
// press the box's Return key (its OK).
class Effects {
public:
  virtual void Ask(AccessibleRequest request) = 0;
  virtual void PressReturn(uint32_t window) = 0;

protected:
  ~Effects() = default;
};

// What a method call is answered from: the tree served, the bus names, and
// the effects a call may have on the engine.
struct CallContext {
  const Tree &tree;
  const Names &names;
  int32_t &application_id; // set by the registry
  Effects &effects;
};

// The answer to a method call (a method return or an error); null when the
// caller wants none.
Message Answer(DBusMessage *call, CallContext &context);

} // namespace kv2d::platform::accessibility
