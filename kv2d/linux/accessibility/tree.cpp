/*
 * Turns a publication into the tree served to clients, and tells what AT-SPI2 asks of each kind of
 * item: its role, interfaces and states. BuildTree keys every item by its object path. The root
 * holds one frame with the engine's nodes in order, and while a message box is open it also holds
 * an alert with a label and a focused button. SameFrame compares publications field by field,
 * leaving the alert out, so that unchanged frames need not be sent again.
 */
#include "kv2d/linux/accessibility/tree.h"

#include <algorithm>
#include <cstring>

#include "kv2d/linux/accessibility/utf8.h"

namespace kv2d::platform::accessibility {
namespace {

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

// Boxes are compared bytewise over all four SDL_Rect ints.
bool SameNode(const AccessibleNode &a, const AccessibleNode &b) {
  return a.role == b.role && a.control == b.control && a.name == b.name &&
         std::memcmp(&a.box, &b.box, sizeof a.box) == 0 && a.value == b.value && a.minimum == b.minimum &&
         a.maximum == b.maximum && a.focused == b.focused;
}

} // namespace

bool SameFrame(const Published &a, const Published &b) {
  // Giving std::equal both ranges makes a change in the number of nodes a difference.
  return a.title == b.title && std::memcmp(&a.window, &b.window, sizeof a.window) == 0 &&
         a.window_active == b.window_active &&
         std::equal(a.nodes.begin(), a.nodes.end(), b.nodes.begin(), b.nodes.end(), SameNode);
}

Tree BuildTree(const Published &now, const std::string &program) {
  Tree next;
  Item &root = next.items[kRootPath];
  root.kind = Kind::kApplication;
  root.name = ValidUtf8(program);
  const std::string frame_path = std::string(kPathPrefix) + "frame";
  // The frame is always the root's first child (index 0); the alert, when there is one, is
  // appended second, matching its index 1.
  root.children.push_back(frame_path);
  Item &frame = next.items[frame_path];
  frame.kind = Kind::kFrame;
  frame.parent = kRootPath;
  frame.name = ValidUtf8(now.title);
  frame.screen = now.window;
  // While the box is open the frame is not active; the alert is active and modal instead (see
  // StatesOf).
  frame.active = now.window_active && !now.alert;
  for (const AccessibleNode &node : now.nodes) {
    // A control is named by its number, so control 7 gives .../c7; a text has none and is named by
    // its box position, so x 12, y 40 gives .../t12_40, and a negative coordinate wraps through
    // uint32_t.
    std::string path = kPathPrefix;
    // Appended piece by piece: GCC 12 at -O3 takes "c" + std::to_string(...)
    // for an overlapping copy (-Wrestrict) and stops the release build.
    if (node.control >= 0) {
      path += 'c';
      path += std::to_string(node.control);
    } else {
      path += 't';
      path += std::to_string(static_cast<uint32_t>(node.box.x));
      path += '_';
      path += std::to_string(static_cast<uint32_t>(node.box.y));
    }
    // Only the first node with a given path is kept, and this holds for a repeated control number
    // too.
    if (next.items.count(path) != 0) continue; // one text over another
    Item &item = next.items[path];
    // Any role other than button or scroll bar becomes text.
    item.kind = node.role == AccessibleNode::Role::kButton      ? Kind::kButton
                : node.role == AccessibleNode::Role::kScrollBar ? Kind::kScrollBar
                                                                : Kind::kText;
    item.parent = frame_path;
    Item &parent = next.items[frame_path];
    // The index is the number of children before this one, so skipped duplicates leave no gap.
    item.index = static_cast<int>(parent.children.size());
    item.name = ValidUtf8(node.name);
    // Node boxes are relative to the window, so the window's origin is added: a window at (100,
    // 50) and a node at (10, 20) give (110, 70).
    item.screen = {now.window.x + node.box.x, now.window.y + node.box.y, node.box.w, node.box.h};
    item.control = node.control;
    item.value = node.value;
    item.minimum = node.minimum;
    item.maximum = node.maximum;
    // While the box is open no frame item is focused, and the box's button takes next.focus below.
    item.focused = node.focused && !now.alert;
    // If several nodes are focused, the last one keeps the focus.
    if (item.focused) next.focus = path;
    parent.children.push_back(path);
  }
  if (now.alert) {
    const std::string alert_path = std::string(kPathPrefix) + "alert";
    next.items[kRootPath].children.push_back(alert_path);
    Item &alert = next.items[alert_path];
    alert.kind = Kind::kAlert;
    alert.parent = kRootPath;
    alert.index = 1;
    alert.name = ValidUtf8(now.alert->title);
    // The text is the label's alone: a screen reader reads an alert's labels
    // and its description, and would say it twice.
    alert.screen = now.alert_window;
    // The alert and its button both carry the box's window as their control.
    alert.control = static_cast<int32_t>(now.alert->window);
    alert.children = {alert_path + "_text", alert_path + "_ok"};
    Item &text = next.items[alert_path + "_text"];
    text.kind = Kind::kAlertText;
    text.parent = alert_path;
    text.name = ValidUtf8(now.alert->text);
    text.screen = now.alert_window;
    Item &ok = next.items[alert_path + "_ok"];
    ok.kind = Kind::kAlertButton;
    ok.parent = alert_path;
    ok.index = 1;
    ok.name = ValidUtf8(now.alert->button_text);
    const SDL_Rect &b = now.alert->button;
    // The button's rectangle is relative to the box's window, so the box's origin is added, as the
    // window's is for nodes.
    ok.screen = {now.alert_window.x + b.x, now.alert_window.y + b.y, b.w, b.h};
    ok.control = static_cast<int32_t>(now.alert->window);
    ok.focused = true;
    next.focus = alert_path + "_ok";
  }
  return next;
}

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
  // Reached only for a Kind value outside the enumerators.
  return 0;
}

const char *RoleName(Kind kind) {
  // The name follows the role, not the kind, so kinds that share a role share a name: both button
  // kinds say push button.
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
  // Every kind has Accessible. The application adds only Application; every other kind adds
  // Component, plus Action, Value or Text according to its kind.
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

bool Implements(Kind kind, const std::string &interface) {
  for (const char *name : InterfacesOf(kind)) {
    if (interface == name) return true;
  }
  return false;
}

std::array<uint32_t, 2> StatesOf(const Item &item) {
  std::array<uint32_t, 2> bits{};
  // State n sets bit n % 32 of word n / 32, so kVisible (30) sets bit 30 of word 0; every state
  // listed here falls in word 0.
  auto set = [&bits](uint32_t state) { bits[state / 32] |= 1u << (state % 32); };
  if (item.kind == Kind::kApplication) {
    // The application reports no states.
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
  // A scroll bar is horizontal, and falls through to be focusable like the buttons.
  case Kind::kScrollBar: set(kHorizontal); [[fallthrough]];
  case Kind::kButton:
  case Kind::kAlertButton:
    set(kFocusable);
    if (item.focused) set(kFocused);
    break;
  // Frames aside, text items and labels keep only the four common states.
  default: break;
  }
  return bits;
}

bool Inside(const SDL_Rect &rect, int64_t x, int64_t y) {
  // The right and bottom edges are excluded: x 10 with w 5 holds x 10 to 14. The sum is widened to
  // 64 bits, so x + w cannot overflow int.
  return x >= rect.x && y >= rect.y && x < int64_t{rect.x} + rect.w && y < int64_t{rect.y} + rect.h;
}

} // namespace kv2d::platform::accessibility
