/*
 * Answers property reads for served items from one table keyed by interface and name. Each row
 * carries the value's D-Bus signature, a test of which item kinds have the property, and a
 * function that writes the value. WriteProperty scans the rows in order and wraps the first full
 * match in a variant of that row's signature. PropertyNames lists an interface's rows by interface
 * alone.
 */
#include "kv2d/linux/accessibility/properties.h"

#include <string_view>

#include "kv2d/linux/accessibility/utf8.h"
#include "kv2d/version.h"

namespace kv2d::platform::accessibility {
namespace {

// One row per property: signature is the variant's contained type, has decides from the item's
// kind whether the item has the property, and write puts the value inside the variant.
struct Property {
  const char *interface;
  const char *name;
  const char *signature;
  bool (*has)(Kind kind);
  void (*write)(Writer &v, const Item &item, const std::string &path, const Names &names, int32_t application_id);
};

bool Any(Kind) { return true; }
bool IsApplication(Kind kind) { return kind == Kind::kApplication; }
bool IsScrollBar(Kind kind) { return kind == Kind::kScrollBar; }

// Each interface and name pair appears in one row only, so the first match in WriteProperty is the
// only match.
const Property kProperties[] = {
    {kAccessible, "Name", "s", Any, [](Writer &v, const Item &item, auto &, auto &, int32_t) { v.String(item.name); }},
    {kAccessible, "Description", "s", Any,
     [](Writer &v, const Item &item, auto &, auto &, int32_t) { v.String(item.description); }},
    {kAccessible, "Parent", "(so)", Any,
     [](Writer &v, const Item &item, const std::string &path, const Names &names, int32_t) {
       // The root path answers with the desktop reference rather than its own parent field, so the
       // application object points up to the desktop.
       WriteReference(v, names, path == kRootPath ? std::string(kDesktopReference) : item.parent);
     }},
    {kAccessible, "ChildCount", "i", Any,
     [](Writer &v, const Item &item, auto &, auto &, int32_t) { v.Int(static_cast<int32_t>(item.children.size())); }},
    {kAccessible, "Locale", "s", Any, [](Writer &v, auto &, auto &, auto &, int32_t) { v.String("zh_CN.UTF-8"); }},
    {kAccessible, "AccessibleId", "s", Any,
     [](Writer &v, auto &, const std::string &path, auto &, int32_t) { v.String(path.substr(path.rfind('/') + 1)); }},
    {kApplication, "ToolkitName", "s", IsApplication,
     [](Writer &v, auto &, auto &, auto &, int32_t) { v.String(kv2d::kEngineName); }},
    {kApplication, "Version", "s", IsApplication,
     [](Writer &v, auto &, auto &, auto &, int32_t) { v.String(kv2d::kVersion); }},
    {kApplication, "AtspiVersion", "s", IsApplication,
     [](Writer &v, auto &, auto &, auto &, int32_t) { v.String("2.1"); }},
    {kApplication, "Id", "i", IsApplication, [](Writer &v, auto &, auto &, auto &, int32_t id) { v.Int(id); }},
    {kAction, "NActions", "i", HasAction, [](Writer &v, auto &, auto &, auto &, int32_t) { v.Int(1); }},
    {kValue, "MinimumValue", "d", IsScrollBar,
     [](Writer &v, const Item &item, auto &, auto &, int32_t) { v.Double(item.minimum); }},
    {kValue, "MaximumValue", "d", IsScrollBar,
     [](Writer &v, const Item &item, auto &, auto &, int32_t) { v.Double(item.maximum); }},
    {kValue, "MinimumIncrement", "d", IsScrollBar, [](Writer &v, auto &, auto &, auto &, int32_t) { v.Double(1.0); }},
    {kValue, "CurrentValue", "d", IsScrollBar,
     [](Writer &v, const Item &item, auto &, auto &, int32_t) { v.Double(item.value); }},
    {kValue, "Text", "s", IsScrollBar,
     [](Writer &v, const Item &item, auto &, auto &, int32_t) { v.String(item.name); }},
    {kText, "CharacterCount", "i", HasText,
     [](Writer &v, const Item &item, auto &, auto &, int32_t) {
       // The count comes from CharacterCount in the UTF-8 helpers, not from the name's byte size,
       // and is narrowed to int32_t to fit the "i" signature.
       v.Int(static_cast<int32_t>(CharacterCount(item.name)));
     }},
    {kText, "CaretOffset", "i", HasText, [](Writer &v, auto &, auto &, auto &, int32_t) { v.Int(0); }},
};

} // namespace

bool WriteProperty(Writer &out, const Item &item, const std::string &path, const std::string &interface,
                   const std::string &name, const Names &names, int32_t application_id) {
  for (const Property &property : kProperties) {
    // All three tests must pass. For example, CurrentValue asked of a non-scroll-bar item fails
    // IsScrollBar, the scan goes on, and the call ends false.
    if (interface == property.interface && name == property.name && property.has(item.kind)) {
      out.Container(DBUS_TYPE_VARIANT, property.signature,
                    [&](Writer &v) { property.write(v, item, path, names, application_id); });
      return true;
    }
  }
  // No row matched, so nothing was written to out.
  return false;
}

// The item kind is not consulted, so every name the interface has in the table is listed, whatever
// the item.
std::vector<const char *> PropertyNames(const std::string &interface) {
  std::vector<const char *> names;
  for (const Property &property : kProperties) {
    if (interface == property.interface) names.push_back(property.name);
  }
  return names;
}

} // namespace kv2d::platform::accessibility
