// The properties of our objects (org.freedesktop.DBus.Properties), by
// interface and name.
#pragma once

#include <string>
#include <vector>

#include "kv2d/linux/accessibility/messages.h"
#include "kv2d/linux/accessibility/tree.h"

namespace kv2d::platform::accessibility {

// Writes the property as a variant; false when the item has no such property.
bool WriteProperty(Writer &out, const Item &item, const std::string &path, const std::string &interface,
                   const std::string &name, const Names &names, int32_t application_id);
// The names of an interface's properties.
std::vector<const char *> PropertyNames(const std::string &interface);

} // namespace kv2d::platform::accessibility
