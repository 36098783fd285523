// Between the adopted window's procedure (window.cpp) and the service of
// assistive technology (accessibility.cpp): a client's WM_GETOBJECT.
#pragma once

#include <windows.h>

namespace kv2d::platform {

// True, with the answer in *answer, when the engine serves this request for
// the window's accessible object; false hands it on to the window's own
// procedure.
bool AnswerGetObject(HWND window, WPARAM wparam, LPARAM lparam, LRESULT *answer);

} // namespace kv2d::platform
