# Which Debian sources of SDL2, SDL2_ttf and FreeType are built, and where:
# exactly the versions of cmake/debian-sources.lock (each .dsc checked
# against its SHA-256 there), kept once fetched in a per-user cache outside
# the checkout (VORHEL_SOURCE_CACHE), with our series of patches
# (cmake/patches/) applied exactly; built with the options of
# own_sdl_options.cmake into a prefix under VORHEL_SDL_ROOT
# (cmake/debian_build.cmake says what happens when Debian has moved on),
# once for all of a checkout's build trees. A file lock keeps build trees
# configured at the same time from building them twice. Ends by checking
# that SDL has every X11 feature the picker's window relies on.
#
# Sets VORHEL_SDL_LEFT_OUT (our patches left out, package/name each) and,
# when a safety patch does not apply, VORHEL_SDL_FALLBACK (the system's
# libraries are to be used) and builds nothing.

include(${CMAKE_CURRENT_LIST_DIR}/debian_build.cmake)
set(vorhel_sdl_lock_file "${CMAKE_CURRENT_LIST_DIR}/debian-sources.lock")
vorhel_debian_default_cache(vorhel_sdl_cache)
set(VORHEL_SOURCE_CACHE "${vorhel_sdl_cache}" CACHE PATH
  "Where Debian's source packages are kept once fetched, for all checkouts and build trees")
set(VORHEL_SDL_ROOT "${PROJECT_SOURCE_DIR}/build/sdl" CACHE PATH
  "Where SDL2 and SDL2_ttf are fetched and built, once for all build trees")
set(vorhel_sdl_prefix "${VORHEL_SDL_ROOT}/${vorhel_sdl_platform}/prefix")

# The build uses CMAKE_BUILD_PARALLEL_LEVEL jobs when that is set (as for
# `cmake --build`), otherwise one per core.
set(vorhel_sdl_jobs "$ENV{CMAKE_BUILD_PARALLEL_LEVEL}")
if(NOT vorhel_sdl_jobs MATCHES "^[1-9][0-9]*$")
  cmake_host_system_information(RESULT vorhel_sdl_jobs QUERY NUMBER_OF_LOGICAL_CORES)
endif()
set(vorhel_sdl_args -G Ninja -DCMAKE_BUILD_TYPE=Release)
set(vorhel_sdl_depends "")
if(CMAKE_CROSSCOMPILING)
  # The project's toolchain, with the prefix where each library finds the
  # ones built before it.
  set(vorhel_sdl_toolchain "${VORHEL_SDL_ROOT}/${vorhel_sdl_platform}/toolchain.cmake")
  file(CONFIGURE OUTPUT "${vorhel_sdl_toolchain}" CONTENT
    "include(\"${CMAKE_TOOLCHAIN_FILE}\")\nlist(APPEND CMAKE_FIND_ROOT_PATH \"${vorhel_sdl_prefix}\")\n")
  file(SHA256 "${CMAKE_TOOLCHAIN_FILE}" vorhel_sdl_toolchain_digest)
  list(APPEND vorhel_sdl_args "-DCMAKE_TOOLCHAIN_FILE=${vorhel_sdl_toolchain}")
  list(APPEND vorhel_sdl_depends "toolchain:${vorhel_sdl_toolchain_digest}")
endif()

file(MAKE_DIRECTORY "${VORHEL_SDL_ROOT}")
file(LOCK "${VORHEL_SDL_ROOT}/lock" GUARD FILE TIMEOUT 1800 RESULT_VARIABLE vorhel_sdl_lock)
if(NOT vorhel_sdl_lock EQUAL 0)
  message(FATAL_ERROR "SDL2: cannot lock ${VORHEL_SDL_ROOT}/lock: ${vorhel_sdl_lock}")
endif()
vorhel_debian_build(ROOT "${VORHEL_SDL_ROOT}" BUILD "${VORHEL_SDL_ROOT}/${vorhel_sdl_platform}/build"
  PREFIX "${vorhel_sdl_prefix}" JOBS ${vorhel_sdl_jobs} LOCK "${vorhel_sdl_lock_file}" CACHE "${VORHEL_SOURCE_CACHE}"
  PATCHES "${CMAKE_CURRENT_LIST_DIR}/patches" PACKAGES ${vorhel_sdl_packages} ARGS ${vorhel_sdl_args}
  DEPENDS ${vorhel_sdl_depends} LEFT_OUT VORHEL_SDL_LEFT_OUT FALLBACK vorhel_sdl_fallback)
file(LOCK "${VORHEL_SDL_ROOT}/lock" RELEASE)
file(GLOB vorhel_sdl_patch_files "${CMAKE_CURRENT_LIST_DIR}/patches/*/series"
  "${CMAKE_CURRENT_LIST_DIR}/patches/*/*.patch")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${vorhel_sdl_lock_file}" ${vorhel_sdl_patch_files})
if(vorhel_sdl_fallback)
  if(WIN32)
    message(FATAL_ERROR "Our SDL: ${vorhel_sdl_fallback} The Windows engine has no system SDL to fall back on.")
  endif()
  # One line, which scripts/configure shows (a CMake warning's text is
  # wrapped over several).
  message(NOTICE "Our SDL: warning: ${vorhel_sdl_fallback}")
  set(VORHEL_SDL_FALLBACK ON)
  return()
endif()
set(VORHEL_SDL_FALLBACK OFF)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${vorhel_sdl_prefix}/built-with")

# SDL leaves out quietly what it finds no headers for; the picker's window
# would then behave otherwise (on X11: no screen sizes from XRandR, no
# double-buffered message boxes).
if(WIN32)
  set(vorhel_sdl_features WINDOWS OFFSCREEN DUMMY)
else()
  set(vorhel_sdl_features X11 X11_XDBE X11_XRANDR X11_XSHAPE
                          X11_SUPPORTS_GENERIC_EVENTS X11_HAS_XKBKEYCODETOKEYSYM OFFSCREEN DUMMY)
endif()
file(READ "${vorhel_sdl_prefix}/include/SDL2/SDL_config.h" vorhel_sdl_config)
foreach(feature IN LISTS vorhel_sdl_features)
  if(NOT vorhel_sdl_config MATCHES "#define SDL_VIDEO_DRIVER_${feature} 1")
    message(FATAL_ERROR "SDL2 was built without SDL_VIDEO_DRIVER_${feature}; are the -dev packages "
      "of scripts/packages-run.txt installed? Its configuration log: ${VORHEL_SDL_ROOT}/logs/libsdl2-configure.log")
  endif()
endforeach()
