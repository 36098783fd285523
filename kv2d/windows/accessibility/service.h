// The service of one window's assistive technology: the tree of children
// the engine last published, their ids, and what clients asked.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "kv2d/platform_functions.h"

namespace kv2d::platform::msaa {

// A child as the tree holds it.
struct Child {
  LONG id = 0;
  AccessibleNode node;
  std::wstring name;
};

// What identifies a child from one frame to the next: a control by its id;
// a drawn text by where it starts (a readout keeps its place while its text
// changes), and by how many texts before it started there.
using ChildKey = std::tuple<int, int32_t, int32_t, int32_t>;

ChildKey KeyOf(const AccessibleNode &node, std::map<ChildKey, int> *seen);

// Controls take the keyboard focus; texts do not.
inline bool Focusable(const AccessibleNode &node) { return node.role != AccessibleNode::Role::kText; }

class ClientObject;

// The service of one window.
struct Service {
  HWND window = nullptr;
  HANDLE wake = nullptr;          // set while requests wait
  ClientObject *object = nullptr; // made for the first client
  bool served = false;
  bool published = false;
  std::vector<Child> tree;
  std::map<ChildKey, LONG> ids; // of the children in the tree
  LONG next_id = 1;
  std::vector<AccessibleRequest> requests;

  const Child *Find(LONG id) const {
    for (const Child &child : tree) {
      if (child.id == id) return &child;
    }
    return nullptr;
  }
  void Ask(AccessibleRequest request) {
    requests.push_back(request);
    SetEvent(wake);
  }
  bool HasKeyboard() const { return GetFocus() == window; }
  LONG NewId(const std::map<ChildKey, LONG> &taken);
  void Disconnect();
};

// The service of the window's thread, while the engine runs on the window.
inline Service *serving = nullptr;

} // namespace kv2d::platform::msaa
