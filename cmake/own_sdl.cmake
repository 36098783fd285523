# Which SDL2 and SDL2_ttf the picker uses: ours, built from Debian's sources
# with only what the picker uses (the default), or the system's
# (-DVORHEL_SYSTEM_SDL=ON, Linux). Includes the parts of ours in order, each
# with one job:
#   own_sdl_options.cmake   the options they are built with, per platform;
#   own_sdl_sources.cmake   which Debian sources, fetched and built where;
#   own_sdl_licences.cmake  the versions built, their source trees and licence files;
#   own_sdl_library.cmake   the targets the program and the engine link.
#
# Why our own on Linux: Debian's SDL2 is built for every kind of program and
# links some 35 libraries the picker never uses (sound servers, Wayland, DRM,
# D-Bus and, through them, codecs and crypto), and Debian's SDL2_ttf links
# HarfBuzz and GLib; every start of the picker loaded them all
# (bench/README.md, the breakdown). Ours has the video and events of SDL2
# (X11 on Linux, plain Win32 on Windows), threads, timers, files, shared
# objects and the desktop calls (opening URLs), and SDL2_ttf over FreeType
# alone: the picker's texts need no shaping. Packagers who prefer the
# distribution's libraries (and its security updates) take the system's.
# So does the build by itself, with a warning, when one of our safety
# patches no longer applies to the Debian version it must build
# (own_sdl_sources.cmake): the picker then still builds and runs.
#
# The tests that show our patches read which were left out of this build
# from vorhel-left-out-patches.txt in the build tree (one package/name a
# line; all of them when the system's libraries stand in for ours after
# all) and fail naming them.
#
# Gives the targets SDL2::SDL2 and SDL2_ttf::SDL2_ttf, vorhel_install_sdl(
# DESTINATION) to install our Linux library into a directory, and, for ours,
# vorhel_sdl_packages, VORHEL_SDL_LICENCES (their licence files, in that
# order) and VORHEL_SDL_VERSION_<package>.

option(VORHEL_SYSTEM_SDL "Use the system's SDL2 and SDL2_ttf (Linux) instead of building our own" OFF)

set(vorhel_sdl_left_out_file "${CMAKE_BINARY_DIR}/vorhel-left-out-patches.txt")
macro(vorhel_system_sdl)
  find_package(SDL2 CONFIG)
  find_package(SDL2_ttf CONFIG)
  if(NOT SDL2_FOUND OR NOT SDL2_ttf_FOUND)
    message(FATAL_ERROR "The system's SDL2 and SDL2_ttf are needed and not installed: install the packages "
      "of scripts/packages-system-sdl.txt (scripts/ensure-packages $(grep -v '^#' scripts/packages-system-sdl.txt))")
  endif()
  function(vorhel_install_sdl destination)
  endfunction()
endmacro()

if(VORHEL_SYSTEM_SDL)
  if(WIN32)
    message(FATAL_ERROR "VORHEL_SYSTEM_SDL is for Linux; the Windows engine links its own SDL2 statically")
  endif()
  vorhel_system_sdl()
  file(WRITE "${vorhel_sdl_left_out_file}" "")
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/own_sdl_options.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/own_sdl_sources.cmake)
if(VORHEL_SDL_FALLBACK)
  # Every patch of ours is missing from the system's libraries.
  set(VORHEL_SDL_LEFT_OUT "")
  foreach(vorhel_sdl_package IN LISTS vorhel_sdl_packages)
    file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/patches/${vorhel_sdl_package}/series" vorhel_sdl_series REGEX "^[^#]")
    list(TRANSFORM vorhel_sdl_series PREPEND "${vorhel_sdl_package}/")
    list(APPEND VORHEL_SDL_LEFT_OUT ${vorhel_sdl_series})
  endforeach()
  list(JOIN VORHEL_SDL_LEFT_OUT "\n" vorhel_sdl_lines)
  file(WRITE "${vorhel_sdl_left_out_file}" "${vorhel_sdl_lines}\n")
  set(VORHEL_SYSTEM_SDL ON)
  vorhel_system_sdl()
  return()
endif()
list(JOIN VORHEL_SDL_LEFT_OUT "\n" vorhel_sdl_lines)
file(WRITE "${vorhel_sdl_left_out_file}" "${vorhel_sdl_lines}")
include(${CMAKE_CURRENT_LIST_DIR}/own_sdl_licences.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/own_sdl_library.cmake)
