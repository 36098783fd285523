// Assistive technology on Windows: Microsoft Active Accessibility, served by
// the engine itself from the controls and texts each frame shows.
//
// Nothing happens until a client (a screen reader) sends the window
// WM_GETOBJECT for its client area. Then, and only then, the system's
// accessibility library (oleacc.dll) is loaded, one IAccessible object is
// made for the client area, and the engine starts describing its frames.
// The controls are the object's children, as simple elements named by child
// ids that stay the same while the control lives. COM calls from the client
// arrive on the window's thread through its messages (the program has made
// the thread an apartment), so they are answered from the last tree the
// engine published also while a message box runs its own loop; what a
// client asks the controls to do is queued for the engine to carry out as
// its own input.
//
// The DLL imports nothing for this: oleacc.dll, ole32.dll and oleaut32.dll
// are loaded at the first client, and the engine initialises no COM.
//
// Here: the platform's functions and the answer to WM_GETOBJECT. In
// accessibility/: the system's calls (system_calls.h), the tree and its ids
// (service.*), the object clients hold (client_object.*).
#include "kv2d/platform_functions.h"

#include <windows.h>

#include <SDL_syswm.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "kv2d/windows/accessibility/client_object.h"
#include "kv2d/windows/accessibility/service.h"
#include "kv2d/windows/accessibility/system_calls.h"
#include "kv2d/windows/accessibility_window.h"
#include "kv2d/windows/wide_text.h"

namespace kv2d::platform {

using msaa::calls;
using msaa::Child;
using msaa::ChildKey;
using msaa::KeyOf;
using msaa::Service;
using msaa::serving;

struct Accessibility::State : msaa::Service {};

bool AnswerGetObject(HWND window, WPARAM wparam, LPARAM lparam, LRESULT *answer) {
  Service *state = serving;
  if (state == nullptr || window != state->window || static_cast<DWORD>(lparam) != static_cast<DWORD>(OBJID_CLIENT)) {
    return false;
  }
  if (state->object == nullptr) {
    if (!calls.Load()) {
      return false; // the system's default answer, then
    }
    state->object = msaa::NewClientObject(state);
  }
  LRESULT result = calls.lresult_from_object(__uuidof(IAccessible), wparam, msaa::AccessibleOf(state->object));
  if (result <= 0) {
    return false; // the thread is no COM apartment, say
  }
  if (!state->served) {
    // The client's next questions come through the window's messages; the
    // engine describes a frame before it takes them in. Asked while the
    // engine pumps, the event makes that frame run before the next pump;
    // asked while it sleeps, the request does.
    state->served = true;
    state->Ask({AccessibleRequest::Kind::kDescribe, 0, 0});
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
  }
  *answer = result;
  return true;
}

Accessibility::Accessibility() = default;
Accessibility::~Accessibility() { Stop(); }

void Accessibility::Start(SDL_Window *window, std::string *) {
  if (state_ != nullptr || serving != nullptr) {
    return;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS) {
    return;
  }
  HANDLE wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (wake == nullptr) {
    return;
  }
  state_ = std::make_unique<State>();
  state_->window = info.info.win.window;
  state_->wake = wake;
  serving = state_.get();
}

void Accessibility::Stop() {
  if (state_ == nullptr) {
    return;
  }
  if (serving == state_.get()) {
    serving = nullptr;
  }
  state_->Disconnect();
  CloseHandle(state_->wake);
  state_.reset();
}

bool Accessibility::wanted() const { return state_ != nullptr && state_->served; }

// The new tree replaces the last; clients hear what changed: a child's
// focus, value or name, and children that came or went.
void Accessibility::Publish(std::vector<AccessibleNode> nodes) {
  if (!wanted()) {
    return;
  }
  State &s = *state_;
  std::vector<Child> tree;
  tree.reserve(nodes.size());
  std::map<ChildKey, LONG> ids;
  std::map<ChildKey, int> seen;
  for (AccessibleNode &node : nodes) {
    ChildKey key = KeyOf(node, &seen);
    auto known = s.ids.find(key);
    Child child;
    child.id = known != s.ids.end() ? known->second : s.NewId(ids);
    child.name = WideFromUtf8(node.name);
    child.node = std::move(node);
    ids[key] = child.id;
    tree.push_back(std::move(child));
  }
  std::vector<Child> before = std::move(s.tree);
  s.tree = std::move(tree);
  s.ids = std::move(ids);

  bool first = !s.published;
  s.published = true;
  bool reordered = first || before.size() != s.tree.size();
  for (size_t i = 0; !reordered && i < before.size(); ++i) {
    reordered = before[i].id != s.tree[i].id;
  }
  auto tell = [&s](DWORD event, LONG child) { NotifyWinEvent(event, s.window, OBJID_CLIENT, child); };
  if (reordered) {
    tell(EVENT_OBJECT_REORDER, CHILDID_SELF);
  }
  for (const Child &child : s.tree) {
    auto was = std::find_if(before.begin(), before.end(), [&child](const Child &c) { return c.id == child.id; });
    if (was == before.end()) {
      continue;
    }
    if (was->name != child.name) tell(EVENT_OBJECT_NAMECHANGE, child.id);
    if (was->node.value != child.node.value) tell(EVENT_OBJECT_VALUECHANGE, child.id);
    const SDL_Rect &a = was->node.box, &b = child.node.box;
    if (a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h) tell(EVENT_OBJECT_LOCATIONCHANGE, child.id);
    if (was->node.focused != child.node.focused) {
      tell(EVENT_OBJECT_STATECHANGE, child.id);
      if (child.node.focused && s.HasKeyboard()) tell(EVENT_OBJECT_FOCUS, child.id);
    }
  }
  // A control focused that was not there before (the first tree): the
  // focus is told only when it moves.
}

std::vector<AccessibleRequest> Accessibility::TakeRequests() {
  std::vector<AccessibleRequest> taken;
  if (state_ != nullptr && !state_->requests.empty()) { // asked at the start of every turn of the loop
    taken.swap(state_->requests);
    ResetEvent(state_->wake);
  }
  return taken;
}

intptr_t Accessibility::WakeHandle() const { return state_ != nullptr ? reinterpret_cast<intptr_t>(state_->wake) : -1; }

} // namespace kv2d::platform
