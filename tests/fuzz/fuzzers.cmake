# The fuzz targets: each <name>.cpp here, the sources it exercises (paths
# from the project's root) and the libraries they need, and how many inputs
# the test run tries (RUNS, by default 50000: a few seconds); its seed corpus
# is corpus/<name>/. Read by the project that builds the targets
# (targets/CMakeLists.txt) and by the main build, which runs them
# (CMakeLists.txt here).

# vorhel_add_fuzzer(name SOURCES file... [LIBRARIES library...] [RUNS n])
#   Puts the target in the list: VORHEL_FUZZERS names them, and
#   VORHEL_FUZZER_<name>_SOURCES, _LIBRARIES and _RUNS hold the rest.
function(vorhel_add_fuzzer name)
  cmake_parse_arguments(ARG "" "RUNS" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 50000)
  endif()
  set(VORHEL_FUZZERS ${VORHEL_FUZZERS} ${name} PARENT_SCOPE)
  set(VORHEL_FUZZER_${name}_SOURCES ${ARG_SOURCES} PARENT_SCOPE)
  set(VORHEL_FUZZER_${name}_LIBRARIES ${ARG_LIBRARIES} PARENT_SCOPE)
  set(VORHEL_FUZZER_${name}_RUNS ${ARG_RUNS} PARENT_SCOPE)
endfunction()
set(VORHEL_FUZZERS "")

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
# server loads it); message_from_bytes.cpp takes the bytes to the server's
# parts.
include(${CMAKE_CURRENT_LIST_DIR}/../../kv2d/linux/accessibility/parts.cmake)
vorhel_add_fuzzer(accessibility_message
  SOURCES ${VORHEL_ACCESSIBILITY_PARTS} tests/fuzz/message_from_bytes.cpp
  LIBRARIES accessibility_needs
  RUNS 20000)
