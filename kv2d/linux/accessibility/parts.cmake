# The accessibility server's parts, one job each, as paths from the project's
# root: the one list that the engine's module (kv2d/linux/platform.cmake, a
# library the tests drive too) and the fuzz targets (tests/fuzz/) build.
set(VORHEL_ACCESSIBILITY_PARTS
  kv2d/linux/accessibility/bus_address.cpp
  kv2d/linux/accessibility/calls.cpp
  kv2d/linux/accessibility/changes.cpp
  kv2d/linux/accessibility/connection.cpp
  kv2d/linux/accessibility/dbus_library.cpp
  kv2d/linux/accessibility/messages.cpp
  kv2d/linux/accessibility/methods.cpp
  kv2d/linux/accessibility/properties.cpp
  kv2d/linux/accessibility/replies.cpp
  kv2d/linux/accessibility/server.cpp
  kv2d/linux/accessibility/shared.cpp
  kv2d/linux/accessibility/thread.cpp
  kv2d/linux/accessibility/tree.cpp
  kv2d/linux/accessibility/utf8.cpp)
