#include "kv2d/windows/accessibility/service.h"

#include <algorithm>

#include "kv2d/windows/accessibility/client_object.h"

namespace kv2d::platform::msaa {

ChildKey KeyOf(const AccessibleNode &node, std::map<ChildKey, int> *seen) {
  if (node.control >= 0) {
    return {0, node.control, 0, 0};
  }
  ChildKey place{1, node.box.x, node.box.y, 0};
  std::get<3>(place) = (*seen)[place]++;
  return place;
}

LONG Service::NewId(const std::map<ChildKey, LONG> &taken) {
  // Ids run up from 1; one is given again only when they have all been
  // used, and never while its child lives.
  auto used = [](const std::map<ChildKey, LONG> &in, LONG id) {
    return std::any_of(in.begin(), in.end(), [id](const auto &entry) { return entry.second == id; });
  };
  for (;;) {
    LONG id = next_id;
    next_id = next_id == 0x7FFFFFFF ? 1 : next_id + 1;
    if (!used(ids, id) && !used(taken, id)) return id;
  }
}

void Service::Disconnect() {
  if (object == nullptr) return;
  DisconnectClientObject(object);
  object = nullptr;
}

} // namespace kv2d::platform::msaa
