// A screen reader's view of a window, for the Wine tests: a Win32 client of
// Microsoft Active Accessibility that reads the window's accessible tree,
// acts on it and hears its events, as NVDA or JAWS do through the same
// calls (AccessibleObjectFromWindow, AccessibleChildren, an out-of-context
// SetWinEventHook).
//
//   accessibility-client <window class> <commands file>
//
// It runs until told to quit, taking commands from lines appended to the
// file ("<n> <command> <arguments>"); it answers on its standard output with
// lines that start with the command's number and ends each answer with
// "<n> done". The events it hears come as "event <kind> <child> ..." lines
// between the answers. Texts go out as UTF-8 in hexadecimal.
//
//   connect            the window's client object (WM_GETOBJECT): "<n> hr=<hex>"
//   tree               "<n> client ..." and one "<n> child id=.. role=.. name=.. value=.. state=.. box=x,y,w,h
//                      action=.." line per child, as AccessibleChildren gives them
//   focus              get_accFocus: "<n> focus=<child>" (or "none")
//   press <child>      accDoDefaultAction: "<n> hr=<hex>"
//   set <child> <hex>  put_accValue of that text: "<n> hr=<hex>"
//   select <child>     accSelect(SELFLAG_TAKEFOCUS): "<n> hr=<hex>"
//   hit <x> <y>        accHitTest at that screen point: "<n> hit=<child>"
//   navigate <dir> <child>   accNavigate: "<n> hr=<hex> to=<child>"
//   count              get_accChildCount of the object held since connect: "<n> hr=<hex> count=<n>"
//   box <title hex>    the message box with that title (GBK), through its own accessible objects:
//                      "<n> box name=..", then "<n> part role=.. name=.. action=.." per child
//   release            lets go of the object held since connect
//   exit               waits (a minute at most) for the window's process to end: "<n> exit=<its exit code>"
//   quit
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <windows.h>

#include <oleacc.h>

#include "hex_text.h"

namespace {

HWND window = nullptr;
HANDLE process = nullptr; // the window's
IAccessible *client = nullptr;

std::string Utf8(const wchar_t *wide, int length) {
  if (wide == nullptr || length <= 0) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string &utf8) {
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

// A BSTR as hexadecimal UTF-8 ("-" for none), freed.
std::string Text(HRESULT result, BSTR text) {
  std::string out = SUCCEEDED(result) && text != nullptr ? Hex(Utf8(text, static_cast<int>(SysStringLen(text)))) : "-";
  SysFreeString(text);
  return out;
}

VARIANT Child(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

std::string ChildText(const VARIANT &v) {
  if (v.vt == VT_I4) return std::to_string(v.lVal);
  if (v.vt == VT_DISPATCH) return "object";
  return "none";
}

void Say(int n, const std::string &line) {
  printf("%d %s\n", n, line.c_str());
  fflush(stdout);
}

std::string Result(HRESULT result) {
  char text[16];
  snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(result));
  return text;
}

// One accessible element (an object and a child id) as a line.
std::string Describe(IAccessible *object, const VARIANT &child) {
  std::string line;
  BSTR text = nullptr;
  HRESULT hr = object->get_accName(child, &text);
  line += "name=";
  line += Text(hr, text);
  text = nullptr;
  hr = object->get_accValue(child, &text);
  line += " value=";
  line += Text(hr, text);
  VARIANT v;
  VariantInit(&v);
  object->get_accRole(child, &v);
  line += " role=";
  line += std::to_string(v.vt == VT_I4 ? v.lVal : -1);
  VariantClear(&v);
  object->get_accState(child, &v);
  char state[16];
  snprintf(state, sizeof state, "%lX", v.vt == VT_I4 ? static_cast<unsigned long>(v.lVal) : 0ul);
  line += " state=";
  line += state;
  VariantClear(&v);
  LONG x = 0, y = 0, w = 0, h = 0;
  hr = object->accLocation(&x, &y, &w, &h, child);
  line += " box=";
  line +=
      (SUCCEEDED(hr) ? std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h)
                     : std::string("-"));
  text = nullptr;
  hr = object->get_accDefaultAction(child, &text);
  line += " action=";
  line += Text(hr, text);
  return line;
}

void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND source, LONG object, LONG child, DWORD, DWORD) {
  if (source != window || object != OBJID_CLIENT) return;
  const char *kind = event == EVENT_OBJECT_FOCUS         ? "focus"
                     : event == EVENT_OBJECT_VALUECHANGE ? "value"
                     : event == EVENT_OBJECT_NAMECHANGE  ? "name"
                     : event == EVENT_OBJECT_REORDER     ? "reorder"
                     : event == EVENT_OBJECT_STATECHANGE ? "state"
                                                         : nullptr;
  if (kind == nullptr) return;
  char head[64];
  snprintf(head, sizeof head, "event %s %ld", kind, static_cast<long>(child));
  std::string line = head;
  // What a screen reader reads of the source as it hears the event.
  IAccessible *from = nullptr;
  VARIANT which;
  VariantInit(&which);
  if (event != EVENT_OBJECT_REORDER && SUCCEEDED(AccessibleObjectFromEvent(source, static_cast<DWORD>(object),
                                                                           static_cast<DWORD>(child), &from, &which))) {
    line += ' ';
    line += Describe(from, which);
    from->Release();
    VariantClear(&which);
  }
  printf("%s\n", line.c_str());
  fflush(stdout);
}

void Tree(int n) {
  VARIANT self = Child(CHILDID_SELF);
  Say(n, "client " + Describe(client, self));
  LONG count = 0;
  client->get_accChildCount(&count);
  std::vector<VARIANT> children(static_cast<size_t>(count > 0 ? count : 0));
  LONG got = 0;
  if (count > 0) AccessibleChildren(client, 0, count, children.data(), &got);
  for (LONG i = 0; i < got; ++i) {
    VARIANT &c = children[static_cast<size_t>(i)];
    if (c.vt == VT_I4) {
      Say(n, "child id=" + std::to_string(c.lVal) + " " + Describe(client, c));
    } else {
      Say(n, "child id=object");
    }
    VariantClear(&c);
  }
}

void Box(int n, const char *title_hex) {
  HWND box = FindWindowA("#32770", FromHex(title_hex).c_str());
  IAccessible *object = nullptr;
  if (box == nullptr || FAILED(AccessibleObjectFromWindow(box, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                          reinterpret_cast<void **>(&object)))) {
    Say(n, "box none");
    return;
  }
  VARIANT self = Child(CHILDID_SELF);
  Say(n, "box " + Describe(object, self));
  object->Release();
  // Its parts: the child windows, each through its own window object.
  for (HWND part = GetWindow(box, GW_CHILD); part != nullptr; part = GetWindow(part, GW_HWNDNEXT)) {
    IAccessible *piece = nullptr;
    if (SUCCEEDED(AccessibleObjectFromWindow(part, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                             reinterpret_cast<void **>(&piece)))) {
      Say(n, "part " + Describe(piece, self));
      piece->Release();
    }
  }
}

// One command line; false for quit.
bool Run(const std::string &line) {
  char command[32] = {};
  char first[1024] = {}, second[1024] = {};
  int n = 0;
  int fields = sscanf(line.c_str(), "%d %31s %1023s %1023s", &n, command, first, second);
  if (fields < 2) return true;
  std::string what = command;
  auto need_client = [n]() {
    if (client == nullptr) Say(n, "hr=" + Result(E_POINTER) + " no object");
    return client != nullptr;
  };
  if (what == "quit") {
    Say(n, "done");
    return false;
  } else if (what == "connect") {
    if (client != nullptr) client->Release();
    client = nullptr;
    HRESULT hr = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                            reinterpret_cast<void **>(&client));
    Say(n, "hr=" + Result(hr));
  } else if (what == "release") {
    if (client != nullptr) client->Release();
    client = nullptr;
  } else if (what == "tree") {
    if (need_client()) Tree(n);
  } else if (what == "focus") {
    if (need_client()) {
      VARIANT v;
      VariantInit(&v);
      HRESULT hr = client->get_accFocus(&v);
      Say(n, "hr=" + Result(hr) + " focus=" + ChildText(v));
      VariantClear(&v);
    }
  } else if (what == "press" && fields >= 3) {
    if (need_client()) Say(n, "hr=" + Result(client->accDoDefaultAction(Child(atol(first)))));
  } else if (what == "set" && fields >= 3) {
    if (need_client()) {
      std::wstring value = Wide(fields >= 4 ? FromHex(second) : std::string());
      BSTR text = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
      Say(n, "hr=" + Result(client->put_accValue(Child(atol(first)), text)));
      SysFreeString(text);
    }
  } else if (what == "select" && fields >= 3) {
    if (need_client()) Say(n, "hr=" + Result(client->accSelect(SELFLAG_TAKEFOCUS, Child(atol(first)))));
  } else if (what == "hit" && fields >= 4) {
    if (need_client()) {
      VARIANT v;
      VariantInit(&v);
      HRESULT hr = client->accHitTest(atol(first), atol(second), &v);
      Say(n, "hr=" + Result(hr) + " hit=" + ChildText(v));
      VariantClear(&v);
    }
  } else if (what == "navigate" && fields >= 4) {
    if (need_client()) {
      VARIANT v;
      VariantInit(&v);
      HRESULT hr = client->accNavigate(atol(first), Child(atol(second)), &v);
      Say(n, "hr=" + Result(hr) + " to=" + ChildText(v));
      VariantClear(&v);
    }
  } else if (what == "count") {
    if (need_client()) {
      LONG count = -1;
      HRESULT hr = client->get_accChildCount(&count);
      Say(n, "hr=" + Result(hr) + " count=" + std::to_string(count));
    }
  } else if (what == "exit") {
    DWORD code = 0;
    if (process != nullptr && WaitForSingleObject(process, 60000) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process, &code)) {
      Say(n, "exit=" + std::to_string(code));
    } else {
      Say(n, "exit=running");
    }
  } else if (what == "box" && fields >= 3) {
    Box(n, first);
  } else {
    Say(n, "unknown");
  }
  Say(n, "done");
  return true;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    fputs("usage: accessibility-client <window class> <commands file>\n", stderr);
    return 2;
  }
  CoInitialize(nullptr);
  for (int tries = 0; window == nullptr && tries < 600; ++tries) {
    window = FindWindowA(argv[1], nullptr);
    if (window == nullptr) Sleep(100);
  }
  if (window == nullptr) {
    puts("no window");
    return 1;
  }
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, process_id);
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue, where the events come
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_VALUECHANGE, nullptr, Heard, 0, 0,
                                       WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  printf("ready hook=%d\n", hook != nullptr ? 1 : 0);
  fflush(stdout);
  std::string pending;
  long offset = 0;
  for (bool going = true; going;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    FILE *commands = fopen(argv[2], "rb");
    if (commands == nullptr) continue;
    fseek(commands, offset, SEEK_SET);
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, commands)) > 0) {
      pending.append(buffer, got);
      offset += static_cast<long>(got);
    }
    fclose(commands);
    for (size_t end; going && (end = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      going = Run(line);
    }
  }
  if (client != nullptr) client->Release();
  UnhookWinEvent(hook);
  CoUninitialize();
  return 0;
}
