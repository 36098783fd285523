# The fuzz targets: each <name>.cpp here, the sources it exercises (paths
# from the project's root) and the libraries they need, how many inputs the
# test run tries (RUNS, by default 50000: a few seconds), and what makes its
# seeds where its seed corpus corpus/<name>/ does not hold them. Read by the
# project that builds the targets (targets/CMakeLists.txt) and by the main
# build, which runs them (CMakeLists.txt here).

# vorhel_add_fuzzer(name SOURCES file... [LIBRARIES library...] [RUNS n]
#                   [SEEDS_SCRIPT script | SEEDS_PROGRAM file [SEEDS_LIBRARIES library...]]
#                   [REACH path...])
#   Puts the target in the list: VORHEL_FUZZERS names them, and
#   VORHEL_FUZZER_<name>_<argument> holds each of the rest. SEEDS_SCRIPT (a
#   Python script here) or SEEDS_PROGRAM (a program built from the file here
#   with the target's sources and libraries, and SEEDS_LIBRARIES) writes its
#   seeds into the directory it is given. REACH: the files and directories
#   whose functions its seeds are to reach (reach.py), by default its
#   sources.
function(vorhel_add_fuzzer name)
  cmake_parse_arguments(ARG "" "RUNS;SEEDS_SCRIPT;SEEDS_PROGRAM" "SOURCES;LIBRARIES;SEEDS_LIBRARIES;REACH"
                        ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 50000)
  endif()
  if(NOT ARG_REACH)
    set(ARG_REACH ${ARG_SOURCES})
  endif()
  set(VORHEL_FUZZERS ${VORHEL_FUZZERS} ${name} PARENT_SCOPE)
  foreach(argument IN ITEMS SOURCES LIBRARIES RUNS SEEDS_SCRIPT SEEDS_PROGRAM SEEDS_LIBRARIES REACH)
    set(VORHEL_FUZZER_${name}_${argument} ${ARG_${argument}} PARENT_SCOPE)
  endforeach()
endfunction()
set(VORHEL_FUZZERS "")
# What is left out, one line each, for the main build to say.
set(VORHEL_FUZZERS_LEFT_OUT "")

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
# parts. Its seeds, made with libdbus, call every method of every object of
# that file's tree, and answer and signal as the bus does.
include(${CMAKE_CURRENT_LIST_DIR}/../../kv2d/linux/accessibility/parts.cmake)
vorhel_add_fuzzer(accessibility_message
  SOURCES ${VORHEL_ACCESSIBILITY_PARTS} tests/fuzz/message_from_bytes.cpp
  LIBRARIES accessibility_needs
  RUNS 20000
  SEEDS_PROGRAM accessibility_seeds.cpp SEEDS_LIBRARIES PkgConfig::DBUS
  REACH ${VORHEL_ACCESSIBILITY_PARTS})

# A font file (any font a user installs whose family matches is opened):
# SDL_ttf over our FreeType, both built by the targets' project from the
# patched sources our SDL is built from (VORHEL_SDL_SOURCE_<package>,
# cmake/own_sdl_licences.cmake); its seeds are tiny fonts made for it. Not
# with the system's SDL, whose sources are not here.
if(VORHEL_SDL_SOURCE_freetype AND VORHEL_SDL_SOURCE_libsdl2-ttf)
  vorhel_add_fuzzer(font_faces LIBRARIES font_needs RUNS 2000 SEEDS_SCRIPT font_seeds.py
    REACH ${VORHEL_SDL_SOURCE_libsdl2-ttf}/SDL_ttf.c ${VORHEL_SDL_SOURCE_freetype}/src)
else()
  list(APPEND VORHEL_FUZZERS_LEFT_OUT
    "Fuzz target font_faces: left out, the system's SDL is used and the patched SDL_ttf and FreeType sources are not here")
endif()
