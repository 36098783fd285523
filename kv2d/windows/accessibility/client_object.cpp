/*
 * Answers a client's IAccessible calls for the window's client area, and enumerates its children
 * through IEnumVARIANT on the same object. Every answer reads state_->tree, the tree last
 * published, through Look, which turns a VARIANT child id into a Child or null for the object
 * itself. What a client asks the controls to do is queued with state_->Ask for the engine to carry
 * out, not done here. The object starts with one reference, which DisconnectClientObject gives up
 * after Detach; from Detach on, each call that looks at the state fails with RPC_E_DISCONNECTED.
 */
#include "kv2d/windows/accessibility/client_object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>

#include "kv2d/windows/accessibility/service.h"
#include "kv2d/windows/accessibility/system_calls.h"

namespace kv2d::platform::msaa {

namespace {

// Copies exactly the string's length; a null result from the allocation is reported as
// E_OUTOFMEMORY.
HRESULT GiveString(const std::wstring &text, BSTR *out) {
  *out = calls.alloc_string(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Child ids, roles and state bits all travel as VT_I4.
void SetChild(VARIANT *variant, LONG child) {
  variant->vt = VT_I4;
  variant->lVal = child;
}

void SetEmpty(VARIANT *variant) { variant->vt = VT_EMPTY; }

// A value as a screen reader says it: the decimal number, without a
// fraction when it has none.
std::wstring Decimal(double value) {
  wchar_t text[32];
  // Seven significant digits: 50 reads "50", 0.25 reads "0.25" and 1234567.8 reads "1234568".
  std::swprintf(text, sizeof text / sizeof text[0], L"%.7g", value);
  return text;
}

} // namespace

// The client area: one object, its controls and texts simple elements of
// it (see client_object.h). Also the enumerator of its children, as clients ask for them
// (AccessibleChildren).
class ClientObject final : public IAccessible, public IEnumVARIANT {
public:
  // The count starts at 1, the reference DisconnectClientObject releases.
  explicit ClientObject(Service *state) : state_(state) {}
  // The window goes: every call fails from now on.
  void Detach() { state_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override {
    if (object == nullptr) return E_POINTER;
    // IUnknown and IDispatch both give the IAccessible pointer, so the object's identity is one
    // pointer whichever way it is asked.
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
    // The destructor is private, so this is the only way the object ends.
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
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (state_ == nullptr) return RPC_E_DISCONNECTED;
    // The parent is the system's own object for the whole window.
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
    // S_FALSE with a null pointer is how IAccessible says the child is a simple element, answered
    // through the parent with its id.
    return found != nullptr ? S_FALSE : E_INVALIDARG; // a simple element; the object itself is no child
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT which, BSTR *name) override {
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    const Child *found = nullptr;
    if (HRESULT error = Look(which, &found); error != S_OK) return error;
    if (found != nullptr) return GiveString(found->name, name);
    // The object itself is named by the window's title; the buffer has room for the NUL, and a
    // failed read leaves the name empty.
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
    // Only scroll bars carry a value.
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
      // The object itself is focused whenever the window has the keyboard; a control only when it
      // is also the focused one.
      bits = STATE_SYSTEM_FOCUSABLE | (keyboard ? STATE_SYSTEM_FOCUSED : 0);
    } else if (Focusable(found->node)) {
      bits = STATE_SYSTEM_FOCUSABLE | (keyboard && found->node.focused ? STATE_SYSTEM_FOCUSED : 0);
    } else {
      // Texts take no focus and cannot be changed.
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
    // Without the keyboard there is no focus to report: S_FALSE with VT_EMPTY.
    if (!state_->HasKeyboard()) return S_FALSE;
    // When no child is focused the object itself is; should several be marked, the last one wins.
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
    // Only taking the focus is offered; any other flag, alone or combined with it, is refused.
    if (flags != SELFLAG_TAKEFOCUS) return DISP_E_MEMBERNOTFOUND; // nothing here is selected
    if (found == nullptr) {
      // For the object itself the window takes the keyboard focus at once; a control's focus is a
      // request the engine carries out.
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
      // SDL_Rect gives a width, RECT a right edge: x 10 and w 80 become left 10, right 90.
      box = RECT{found->node.box.x, found->node.box.y, found->node.box.x + found->node.box.w,
                 found->node.box.y + found->node.box.h};
    } else {
      GetClientRect(state_->window, &box);
    }
    POINT origin{0, 0};
    // The client area's screen origin turns client coordinates into screen ones: client x 10 with
    // the origin at 200 gives left 210.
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
      // Only the object has first and last children; an empty tree answers S_FALSE.
      if (found != nullptr) return E_INVALIDARG; // from the object itself only
      if (!tree.empty()) next = direction == NAVDIR_FIRSTCHILD ? &tree.front() : &tree.back();
      break;
    case NAVDIR_NEXT:
    case NAVDIR_PREVIOUS:
      if (found == nullptr) return DISP_E_MEMBERNOTFOUND; // the window's siblings are the system's
      // This steps by pointer, so it needs found to point into state_->tree, a vector in published
      // order; at either end next stays null and the answer is S_FALSE.
      if (direction == NAVDIR_NEXT && found != &tree.back()) next = found + 1;
      if (direction == NAVDIR_PREVIOUS && found != &tree.front()) next = found - 1;
      break;
    case NAVDIR_UP:
    case NAVDIR_DOWN:
    case NAVDIR_LEFT:
    case NAVDIR_RIGHT: return DISP_E_MEMBERNOTFOUND;
    default: return E_INVALIDARG;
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
    // A point outside the client area answers S_FALSE with VT_EMPTY.
    if (!ScreenToClient(state_->window, &point) || !PtInRect(&client, point)) return S_FALSE;
    // A control before a text over it; among either, the one drawn last.
    const Child *hit = nullptr;
    for (const Child &child : state_->tree) {
      const SDL_Rect &b = child.node.box;
      bool inside = point.x >= b.x && point.x < b.x + b.w && point.y >= b.y && point.y < b.y + b.h;
      // With a button and a text both under the point, the button wins whichever came first; of
      // two texts, or two buttons, the later one wins.
      if (inside && (hit == nullptr || Focusable(child.node) || !Focusable(hit->node))) hit = &child;
    }
    // A point inside the client area over no child names the object itself.
    SetChild(at, hit != nullptr ? hit->id : CHILDID_SELF);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT which) override {
    const Child *found = nullptr;
    if (HRESULT error = Look(which, &found); error != S_OK) return error;
    if (found == nullptr || found->node.role != AccessibleNode::Role::kButton) return DISP_E_MEMBERNOTFOUND;
    if (!IsWindowEnabled(state_->window)) return E_FAIL; // as the mouse cannot press it now
    // The click is only queued with Ask; the engine carries it out as its own input.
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
    // A null BSTR is no number; the length comes from calls.string_length, so an embedded NUL
    // within it makes Number refuse the text.
    if (text == nullptr || !Number(std::wstring(text, calls.string_length(text)), &value)) return E_INVALIDARG;
    // A value out of range is pulled in: "150" on a bar from 0 to 100 asks for 100.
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
    // next_ carries the position from call to call: with three children, next_ at 2 and count 2,
    // one id is given and the answer is S_FALSE.
    for (; given < count && next_ < state_->tree.size(); ++given, ++next_) {
      SetChild(&out[given], state_->tree[next_].id);
    }
    if (fetched != nullptr) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    if (state_ == nullptr) return RPC_E_DISCONNECTED;
    // A newer publish may have left a shorter tree, so next_ is capped at its size before counting
    // what is left.
    size_t left = state_->tree.size() - std::min(next_, state_->tree.size());
    next_ += std::min<size_t>(count, left);
    // Skipping 5 with 2 left moves to the end and answers S_FALSE.
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    next_ = 0;
    // The position is rewound even after Detach; the answer still reports the disconnection.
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
    // Only VT_I4 ids are accepted; VT_EMPTY or any other type is refused.
    if (which.vt != VT_I4) return E_INVALIDARG;
    if (which.lVal == CHILDID_SELF) return S_OK;
    *found = state_->Find(which.lVal);
    // An id for which Find returns no child is refused with E_INVALIDARG.
    return *found != nullptr ? S_OK : E_INVALIDARG;
  }

  // Checks the id as every other call does, then reports that the property does not exist.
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
    // wcstod skips leading white space and accepts "inf" and "nan", which isfinite turns away.
    double parsed = std::wcstod(start, &end);
    if (end == start || !std::isfinite(parsed)) return false;
    while (*end == L' ' || *end == L'\t') ++end;
    // After trailing spaces and tabs the parse must end at the string's end: " 42 " passes, "42x"
    // fails, and so does text after an embedded NUL.
    if (*end != L'\0' || end != start + text.size()) return false;
    *value = parsed;
    return true;
  }

  LONG references_ = 1;
  Service *state_;
  // The enumerator's position, shared by every user of this object.
  size_t next_ = 0;
};

ClientObject *NewClientObject(Service *service) { return new ClientObject(service); }

IAccessible *AccessibleOf(ClientObject *object) { return static_cast<IAccessible *>(object); }

void DisconnectClientObject(ClientObject *object) {
  // Detach comes first so any call still arriving is refused with RPC_E_DISCONNECTED.
  object->Detach();
  calls.disconnect(static_cast<IAccessible *>(object), 0);
  // This drops the creator's reference; the object lives on while clients still hold theirs.
  object->Release();
}

} // namespace kv2d::platform::msaa
