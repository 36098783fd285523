# Which Debian sources of SDL2, SDL2_ttf and FreeType are built, and where:
# fetched through apt (checked against the archive's signed index; see
# cmake/fetch-debian-sources), with our patches (cmake/patches/) applied,
# and built with the options of own_sdl_options.cmake into a prefix under
# VORHEL_SDL_ROOT (cmake/debian_build.cmake), once for all of a checkout's
# build trees. A file lock keeps build trees configured at the same time
# from building them twice. Ends by checking that SDL has every X11 feature
# the picker's window relies on.

# Each at the newest version Debian's archive offers that is at least the one
# here: the oldest we accept, the one tested.
set(vorhel_sdl_sources
  libsdl2     2.26.5+dfsg-1
  libsdl2-ttf 2.20.1+dfsg-2
  freetype    2.12.1+dfsg-5+deb12u4)

set(VORHEL_SDL_ROOT "${PROJECT_SOURCE_DIR}/build/sdl" CACHE PATH
  "Where SDL2 and SDL2_ttf are fetched and built, once for all build trees")
set(vorhel_sdl_prefix "${VORHEL_SDL_ROOT}/${vorhel_sdl_platform}/prefix")
include(${CMAKE_CURRENT_LIST_DIR}/debian_build.cmake)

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
  PREFIX "${vorhel_sdl_prefix}" JOBS ${vorhel_sdl_jobs} PATCHES "${CMAKE_CURRENT_LIST_DIR}/patches"
  SOURCES ${vorhel_sdl_sources} PACKAGES ${vorhel_sdl_packages} ARGS ${vorhel_sdl_args}
  DEPENDS ${vorhel_sdl_depends})
file(LOCK "${VORHEL_SDL_ROOT}/lock" RELEASE)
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
