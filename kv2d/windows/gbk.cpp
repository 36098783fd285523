#include "kv2d/platform_functions.h"

#include <windows.h>

namespace kv2d::platform {

namespace {

constexpr UINT kGbkCodePage = 936;

} // namespace

// Through UTF-16. The system's conversion puts U+FFFD (or the code page's
// default character) for what is not GBK, and goes on.
std::string Utf8FromGbk(std::string_view gbk) {
  if (gbk.empty()) {
    return std::string();
  }
  int length = static_cast<int>(gbk.size());
  int wide_length = MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), length, nullptr, 0);
  if (wide_length <= 0) {
    return std::string();
  }
  std::wstring wide(static_cast<size_t>(wide_length), L'\0');
  MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), length, wide.data(), wide_length);
  int utf8_length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (utf8_length <= 0) {
    return std::string();
  }
  std::string utf8(static_cast<size_t>(utf8_length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, utf8.data(), utf8_length, nullptr, nullptr);
  return utf8;
}

} // namespace kv2d::platform
