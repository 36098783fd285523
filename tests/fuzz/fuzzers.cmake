# The fuzz targets: each <name>.cpp here, the sources it exercises and the
# libraries they need, and how many inputs the test run tries (RUNS, by
# default 50000: a few seconds); its seed corpus is corpus/<name>/. Read by
# CMakeLists.txt here, which says what vorhel_add_fuzzer does.

# The file of remembered font choices, read at every start from the user's
# cache directory.
vorhel_add_fuzzer(font_choices_file SOURCES linux_desktop/font_choices_file.cpp)

# The desktop's scale, from the X resource string (Xft.dpi) that any client
# may set.
vorhel_add_fuzzer(desktop_scale SOURCES linux_desktop/desktop_scale.cpp LIBRARIES SDL2::SDL2 PkgConfig::X11
  RUNS 200000)

# GBK to UTF-8, for every text the program shows or copies.
vorhel_add_fuzzer(gbk_text SOURCES linux_desktop/gbk_text.cpp)

# The clipboard keeper's answer to a selection request from another client,
# and the text it is handed.
vorhel_add_fuzzer(keeper_answer SOURCES app/linux/keeper/selection_answer.cpp RUNS 200000)

# The accessibility server's handling of a message from the bus: a call, a
# reply to a call it awaits, a signal (libdbus is loaded at run time, as the
# server loads it).
vorhel_add_fuzzer(accessibility_message
  SOURCES kv2d/linux/accessibility/bus_address.cpp kv2d/linux/accessibility/calls.cpp
          kv2d/linux/accessibility/changes.cpp kv2d/linux/accessibility/connection.cpp
          kv2d/linux/accessibility/dbus_library.cpp kv2d/linux/accessibility/fuzz_entry.cpp
          kv2d/linux/accessibility/messages.cpp kv2d/linux/accessibility/methods.cpp
          kv2d/linux/accessibility/properties.cpp kv2d/linux/accessibility/replies.cpp
          kv2d/linux/accessibility/server.cpp kv2d/linux/accessibility/shared.cpp
          kv2d/linux/accessibility/thread.cpp kv2d/linux/accessibility/tree.cpp
          kv2d/linux/accessibility/utf8.cpp
  LIBRARIES accessibility_needs
  RUNS 20000)
