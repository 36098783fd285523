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

# The accessibility server's handling of an incoming message and of the
# replies it waits for comes here with the server's X-free step, as
# vorhel_add_fuzzer(accessibility_message SOURCES kv2d/linux/accessibility/...).
