// UTF-8, as the engine keeps its texts, and the UTF-16 of Windows' own
// calls: the one conversion between them on this platform.
#pragma once

#include <string>
#include <string_view>

namespace kv2d::platform {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

} // namespace kv2d::platform
