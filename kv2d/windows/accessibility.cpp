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
#include "kv2d/platform.h"

#include <windows.h>

#include <oleacc.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "kv2d/windows/accessibility_window.h"

namespace kv2d::platform {

namespace {

// What the service uses of the system's libraries, found at the first client.
struct SystemCalls {
  LRESULT(WINAPI *lresult_from_object)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
  HRESULT(WINAPI *object_from_window)(HWND, DWORD, REFIID, void **) = nullptr;
  HRESULT(WINAPI *disconnect)(LPUNKNOWN, DWORD) = nullptr;
  BSTR(WINAPI *alloc_string)(const OLECHAR *, UINT) = nullptr;
  UINT(WINAPI *string_length)(BSTR) = nullptr;

  bool Load() {
    if (lresult_from_object != nullptr) {
      return true;
    }
    HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
    HMODULE ole32 = LoadLibraryW(L"ole32.dll");
    HMODULE oleaut32 = LoadLibraryW(L"oleaut32.dll");
    if (oleacc == nullptr || ole32 == nullptr || oleaut32 == nullptr) {
      return false;
    }
    Find(oleacc, "AccessibleObjectFromWindow", &object_from_window);
    Find(ole32, "CoDisconnectObject", &disconnect);
    Find(oleaut32, "SysAllocStringLen", &alloc_string);
    Find(oleaut32, "SysStringLen", &string_length);
    if (object_from_window == nullptr || disconnect == nullptr || alloc_string == nullptr ||
        string_length == nullptr) {
      return false;
    }
    Find(oleacc, "LresultFromObject", &lresult_from_object);
    return lresult_from_object != nullptr;
  }

private:
  template <class Function> static void Find(HMODULE library, const char *name, Function *function) {
    *function = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(library, name)));
  }
};

SystemCalls calls;

std::wstring Wide(const std::string &utf8) {
  if (utf8.empty()) {
    return std::wstring();
  }
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

HRESULT GiveString(const std::wstring &text, BSTR *out) {
  *out = calls.alloc_string(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

void SetChild(VARIANT *variant, LONG child) {
  variant->vt = VT_I4;
  variant->lVal = child;
}

void SetEmpty(VARIANT *variant) { variant->vt = VT_EMPTY; }

// A value as a screen reader says it: the decimal number, without a
// fraction when it has none.
std::wstring Decimal(double value) {
  wchar_t text[32];
  std::swprintf(text, sizeof text / sizeof text[0], L"%.7g", value);
  return text;
}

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

ChildKey KeyOf(const AccessibleNode &node, std::map<ChildKey, int> *seen) {
  if (node.control >= 0) {
    return {0, node.control, 0, 0};
  }
  ChildKey place{1, node.box.x, node.box.y, 0};
  std::get<3>(place) = (*seen)[place]++;
  return place;
}

bool Focusable(const AccessibleNode &node) { return node.role != AccessibleNode::Role::kText; }

class ClientObject;

// The service of one window.
struct Service {
  HWND window = nullptr;
  HANDLE wake = nullptr;     // set while requests wait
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
Service *serving = nullptr;

// The client area: one object, its controls and texts simple elements of
// it. Also the enumerator of its children, as clients ask for them
// (AccessibleChildren).
class ClientObject final : public IAccessible, public IEnumVARIANT {
public:
  explicit ClientObject(Service *state) : state_(state) {}
  // The window goes: every call fails from now on.
  void Detach() { state_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible *>(this);
    } else if (iid == __uuidof(IEnumVARIANT)) {
      *object = static_cast<IEnumVARIANT *>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: not offered; clients call IAccessible directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **info) override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *,
                                   UINT *) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (state_ == nullptr) return RPC_E_DISCONNECTED;
    return calls.object_from_window(state_->window, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                    reinterpret_cast<void **>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG *count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    if (state_ == nullptr) return RPC_E_DISCONNECTED;
    *count = static_cast<LONG>(state_->tree.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT which, IDispatch **child) override {
    if (child == nullptr) return E_POINTER;
    *child = nullptr;
    const Child *found = nullptr;
    if (HRESULT error = Look(which, &found); error != S_OK) return error;
    return found != nullptr ? S_FALSE : E_INVALIDARG; // a simple element; the object itself is no child
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT which, BSTR *name) override {
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    const Child *found = nullptr;
    if (HRESULT error = Look(which, &found); error != S_OK) return error;
    if (found != nullptr) return GiveString(found->name, name);
    int length = GetWindowTextLengthW(state_->window);
    std::wstring title(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    title.resize(static_cast<size_t>(std::max(GetWindowTextW(state_->window, title.data(), length + 1), 0)));
    return GiveString(title, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT which, BSTR *value) override {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    const Child *found = nullptr;
    if (HRESULT error = Look(which, &found); error != S_OK) return error;
    if (found == nullptr || found->node.role != AccessibleNode::Role::kScrollBar) return DISP_E_MEMBERNOTFOUND;
    return GiveString(Decimal(found->node.value), value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT which, BSTR *description) override {
    return Nothing(which, description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT which, VARIANT *role) override {
    if (role == nullptr) return E_POINTER;
    SetEmpty(role);
    const Child *found = nullptr;
    if (HRESULT error = Look(which, &found); error != S_OK) return error;
    LONG kind = ROLE_SYSTEM_CLIENT;
    if (found != nullptr) {
      switch (found->node.role) {
      case AccessibleNode::Role::kButton: kind = ROLE_SYSTEM_PUSHBUTTON; break;
      // A control that the keyboard moves along its range: what screen
      // readers announce as adjustable (the system's scroll bars are parts
      // of windows, never focused).
      case AccessibleNode::Role::kScrollBar: kind = ROLE_SYSTEM_SLIDER; break;
      case AccessibleNode::Role::kText: kind = ROLE_SYSTEM_STATICTEXT; break;
      }
    }
    SetChild(role, kind);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT which, VARIANT *state) override {
    if (state == nullptr) return E_POINTER;
    SetEmpty(state);
    const Child *found = nullptr;
    if (HRESULT error = Look(which, &found); error != S_OK) return error;
    LONG bits = 0;
    bool keyboard = state_->HasKeyboard();
    if (found == nullptr) {
      bits = STATE_SYSTEM_FOCUSABLE | (keyboard ? STATE_SYSTEM_FOCUSED : 0);
    } else if (Focusable(found->node)) {
      bits = STATE_SYSTEM_FOCUSABLE | (keyboard && found->node.focused ? STATE_SYSTEM_FOCUSED : 0);
    } else {
      bits = STATE_SYSTEM_READONLY;
    }
    if (!IsWindowEnabled(state_->window)) bits |= STATE_SYSTEM_UNAVAILABLE; // a message box is open
    if (!IsWindowVisible(state_->window)) bits |= STATE_SYSTEM_INVISIBLE;
    SetChild(state, bits);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT which, BSTR *help) override { return Nothing(which, help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT, LONG *topic) override {
    if (file != nullptr) *file = nullptr;
    if (topic != nullptr) *topic = 0;
    return state_ == nullptr ? RPC_E_DISCONNECTED : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT which, BSTR *shortcut) override {
    return Nothing(which, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *focus) override {
    if (focus == nullptr) return E_POINTER;
    SetEmpty(focus);
    if (state_ == nullptr) return RPC_E_DISCONNECTED;
    if (!state_->HasKeyboard()) return S_FALSE;
    LONG id = CHILDID_SELF;
    for (const Child &child : state_->tree) {
      if (child.node.focused) id = child.id;
    }
    SetChild(focus, id);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *selection) override {
    if (selection == nullptr) return E_POINTER;
    SetEmpty(selection);
    return state_ == nullptr ? RPC_E_DISCONNECTED : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT which, BSTR *action) override {
    if (action == nullptr) return E_POINTER;
    *action = nullptr;
    const Child *found = nullptr;
    if (HRESULT error = Look(which, &found); error != S_OK) return error;
    if (found == nullptr || found->node.role != AccessibleNode::Role::kButton) return DISP_E_MEMBERNOTFOUND;
    return GiveString(L"Press", action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT which) override {
    const Child *found = nullptr;
    if (HRESULT error = Look(which, &found); error != S_OK) return error;
    if (flags != SELFLAG_TAKEFOCUS) return DISP_E_MEMBERNOTFOUND; // nothing here is selected
    if (found == nullptr) {
      SetFocus(state_->window);
      return S_OK;
    }
    if (!Focusable(found->node)) return DISP_E_MEMBERNOTFOUND;
    if (!IsWindowEnabled(state_->window)) return E_FAIL;
    state_->Ask({AccessibleRequest::Kind::kFocus, found->node.control, 0});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG *left, LONG *top, LONG *width, LONG *height, VARIANT which) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    *left = *top = *width = *height = 0;
    const Child *found = nullptr;
    if (HRESULT error = Look(which, &found); error != S_OK) return error;
    RECT box{};
    if (found != nullptr) {
      box = RECT{found->node.box.x, found->node.box.y, found->node.box.x + found->node.box.w,
                 found->node.box.y + found->node.box.h};
    } else {
      GetClientRect(state_->window, &box);
    }
    POINT origin{0, 0};
    ClientToScreen(state_->window, &origin);
    *left = box.left + origin.x;
    *top = box.top + origin.y;
    *width = box.right - box.left;
    *height = box.bottom - box.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT from, VARIANT *to) override {
    if (to == nullptr) return E_POINTER;
    SetEmpty(to);
    const Child *found = nullptr;
    if (HRESULT error = Look(from, &found); error != S_OK) return error;
    const std::vector<Child> &tree = state_->tree;
    const Child *next = nullptr;
    switch (direction) {
    case NAVDIR_FIRSTCHILD:
    case NAVDIR_LASTCHILD:
      if (found != nullptr) return E_INVALIDARG; // from the object itself only
      if (!tree.empty()) next = direction == NAVDIR_FIRSTCHILD ? &tree.front() : &tree.back();
      break;
    case NAVDIR_NEXT:
    case NAVDIR_PREVIOUS:
      if (found == nullptr) return DISP_E_MEMBERNOTFOUND; // the window's siblings are the system's
      if (direction == NAVDIR_NEXT && found != &tree.back()) next = found + 1;
      if (direction == NAVDIR_PREVIOUS && found != &tree.front()) next = found - 1;
      break;
    case NAVDIR_UP:
    case NAVDIR_DOWN:
    case NAVDIR_LEFT:
    case NAVDIR_RIGHT:
      return DISP_E_MEMBERNOTFOUND;
    default:
      return E_INVALIDARG;
    }
    if (next == nullptr) return S_FALSE;
    SetChild(to, next->id);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT *at) override {
    if (at == nullptr) return E_POINTER;
    SetEmpty(at);
    if (state_ == nullptr) return RPC_E_DISCONNECTED;
    POINT point{x, y};
    RECT client{};
    GetClientRect(state_->window, &client);
    if (!ScreenToClient(state_->window, &point) || !PtInRect(&client, point)) return S_FALSE;
    // A control before a text over it; among either, the one drawn last.
    const Child *hit = nullptr;
    for (const Child &child : state_->tree) {
      const SDL_Rect &b = child.node.box;
      bool inside = point.x >= b.x && point.x < b.x + b.w && point.y >= b.y && point.y < b.y + b.h;
      if (inside && (hit == nullptr || Focusable(child.node) || !Focusable(hit->node))) hit = &child;
    }
    SetChild(at, hit != nullptr ? hit->id : CHILDID_SELF);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT which) override {
    const Child *found = nullptr;
    if (HRESULT error = Look(which, &found); error != S_OK) return error;
    if (found == nullptr || found->node.role != AccessibleNode::Role::kButton) return DISP_E_MEMBERNOTFOUND;
    if (!IsWindowEnabled(state_->window)) return E_FAIL; // as the mouse cannot press it now
    state_->Ask({AccessibleRequest::Kind::kClick, found->node.control, 0});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override {
    return state_ == nullptr ? RPC_E_DISCONNECTED : DISP_E_MEMBERNOTFOUND;
  }
  // A bar takes a decimal number, clamped to its range; anything else is
  // refused.
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT which, BSTR text) override {
    const Child *found = nullptr;
    if (HRESULT error = Look(which, &found); error != S_OK) return error;
    if (found == nullptr || found->node.role != AccessibleNode::Role::kScrollBar) return DISP_E_MEMBERNOTFOUND;
    if (!IsWindowEnabled(state_->window)) return E_FAIL;
    double value = 0;
    if (text == nullptr || !Number(std::wstring(text, calls.string_length(text)), &value)) return E_INVALIDARG;
    value = std::clamp(value, found->node.minimum, found->node.maximum);
    state_->Ask({AccessibleRequest::Kind::kSetValue, found->node.control, value});
    return S_OK;
  }

  // IEnumVARIANT: the children's ids, in order.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT *out, ULONG *fetched) override {
    if (fetched != nullptr) *fetched = 0;
    if (out == nullptr) return E_POINTER;
    if (state_ == nullptr) return RPC_E_DISCONNECTED;
    ULONG given = 0;
    for (; given < count && next_ < state_->tree.size(); ++given, ++next_) {
      SetChild(&out[given], state_->tree[next_].id);
    }
    if (fetched != nullptr) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    if (state_ == nullptr) return RPC_E_DISCONNECTED;
    size_t left = state_->tree.size() - std::min(next_, state_->tree.size());
    next_ += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    next_ = 0;
    return state_ == nullptr ? RPC_E_DISCONNECTED : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT **copy) override {
    if (copy != nullptr) *copy = nullptr;
    return E_NOTIMPL;
  }

private:
  ~ClientObject() = default;

  // The child a VARIANT names: *found is null for the object itself.
  HRESULT Look(const VARIANT &which, const Child **found) const {
    *found = nullptr;
    if (state_ == nullptr) return RPC_E_DISCONNECTED;
    if (which.vt != VT_I4) return E_INVALIDARG;
    if (which.lVal == CHILDID_SELF) return S_OK;
    *found = state_->Find(which.lVal);
    return *found != nullptr ? S_OK : E_INVALIDARG;
  }

  HRESULT Nothing(const VARIANT &which, BSTR *text) const {
    if (text == nullptr) return E_POINTER;
    *text = nullptr;
    const Child *found = nullptr;
    if (HRESULT error = Look(which, &found); error != S_OK) return error;
    return DISP_E_MEMBERNOTFOUND;
  }

  // A whole decimal number, spaces around it allowed; infinity and NaN are
  // no numbers here.
  static bool Number(const std::wstring &text, double *value) {
    const wchar_t *start = text.c_str();
    wchar_t *end = nullptr;
    double parsed = std::wcstod(start, &end);
    if (end == start || !std::isfinite(parsed)) return false;
    while (*end == L' ' || *end == L'\t') ++end;
    if (*end != L'\0' || end != start + text.size()) return false;
    *value = parsed;
    return true;
  }

  LONG references_ = 1;
  Service *state_;
  size_t next_ = 0;
};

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
  object->Detach();
  // Clients that still hold the object are cut off: their calls fail with
  // RPC_E_DISCONNECTED, and COM drops its references, so the object goes
  // before the engine's library can be unloaded.
  calls.disconnect(static_cast<IAccessible *>(object), 0);
  object->Release();
  object = nullptr;
}

} // namespace

struct Accessibility::State : Service {};

bool AnswerGetObject(HWND window, WPARAM wparam, LPARAM lparam, LRESULT *answer) {
  Service *state = serving;
  if (state == nullptr || window != state->window || static_cast<DWORD>(lparam) != static_cast<DWORD>(OBJID_CLIENT)) {
    return false;
  }
  if (state->object == nullptr) {
    if (!calls.Load()) {
      return false; // the system's default answer, then
    }
    state->object = new ClientObject(state);
  }
  LRESULT result = calls.lresult_from_object(__uuidof(IAccessible), wparam, static_cast<IAccessible *>(state->object));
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
    child.name = Wide(node.name);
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

intptr_t Accessibility::WakeHandle() const {
  return state_ != nullptr ? reinterpret_cast<intptr_t>(state_->wake) : -1;
}

} // namespace kv2d::platform
