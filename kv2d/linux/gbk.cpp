/*
 * Converts GBK text to UTF-8 through the desktop library's converter.
 */
#include "kv2d/platform_functions.h"

#include "linux_desktop/gbk_text.h"

namespace kv2d::platform {

std::string Utf8FromGbk(std::string_view gbk) { return linux_desktop::GbkToUtf8(gbk); }

} // namespace kv2d::platform
