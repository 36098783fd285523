// What serving assistive technology uses of the system's libraries
// (oleacc.dll, ole32.dll, oleaut32.dll), looked up at run time at the first
// client: the engine's DLL imports none of them.
#pragma once

#include <windows.h>

#include <oleacc.h>

namespace kv2d::platform::msaa {

struct SystemCalls {
  LRESULT(WINAPI *lresult_from_object)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
  HRESULT(WINAPI *object_from_window)(HWND, DWORD, REFIID, void **) = nullptr;
  HRESULT(WINAPI *disconnect)(LPUNKNOWN, DWORD) = nullptr;
  BSTR(WINAPI *alloc_string)(const OLECHAR *, UINT) = nullptr;
  UINT(WINAPI *string_length)(BSTR) = nullptr;

  // Returns at once when lresult_from_object is set: it is looked up only after the other four
  // were all found, so a non-null value means all five are ready. Any failure returns false, and
  // the next call tries again.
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
    if (object_from_window == nullptr || disconnect == nullptr || alloc_string == nullptr || string_length == nullptr) {
      return false;
    }
    // Found last on purpose: it is the marker the check at the top relies on.
    Find(oleacc, "LresultFromObject", &lresult_from_object);
    return lresult_from_object != nullptr;
  }

private:
  // Casts GetProcAddress's result through void * to the field's pointer type; a name the library
  // does not export leaves the field null.
  template <class Function> static void Find(HMODULE library, const char *name, Function *function) {
    *function = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(library, name)));
  }
};

// One table for the whole program: every file that includes this header shares it.
inline SystemCalls calls;

} // namespace kv2d::platform::msaa
