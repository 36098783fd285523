// Which accessibility bus addresses the picker takes from others (the X
// root window, which any client may set, and the launcher's answer): only
// local sockets. An address that would start a program (unixexec:,
// autolaunch:), reach another machine (tcp:) or ask a service manager is
// refused, and so is any list that holds one.
#pragma once

#include <string_view>

namespace kv2d::platform::accessibility {

bool IsLocalBusAddress(std::string_view address);

} // namespace kv2d::platform::accessibility
