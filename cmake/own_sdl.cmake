# SDL2 and SDL2_ttf for the Linux picker, built from Debian's own sources
# with only what the picker uses, and shipped in the program directory.
#
# Why not Debian's libraries: Debian's SDL2 is built for every kind of
# program and links some 35 libraries that the picker never uses (sound
# servers, Wayland, DRM, D-Bus and, through them, codecs and crypto), and
# Debian's SDL2_ttf links HarfBuzz and GLib. Every start of the picker
# loaded all of them: about a third of its start-up before the window.
# Ours has X11 video, events, threads, timers, files, shared objects and
# the desktop calls (opening URLs) of SDL2, and SDL2_ttf over FreeType alone;
# the picker's texts need no shaping.
#
# The sources come from the machine's Debian archive through apt (checked
# against the archive's signed index; see cmake/fetch-debian-sources). They
# are built once for all of a checkout's build trees, under
# VORHEL_SDL_ROOT, and again only when the options below change; a lock
# keeps build trees configured at the same time from building it twice.
#
# Gives the targets SDL2::SDL2 and SDL2_ttf::SDL2_ttf, and
# vorhel_install_sdl(DESTINATION) to install both libraries into a directory.
# In the build tree, programs find them where they were built (CMake's
# run-time path); installed, in their own directory ($ORIGIN). SDL2_ttf
# finds SDL2 in its own directory in both.

set(VORHEL_SDL_ROOT "${PROJECT_SOURCE_DIR}/build/sdl" CACHE PATH
  "Where SDL2 and SDL2_ttf are fetched and built, once for all build trees")

# Without XInput2: SDL uses it only for relative mouse mode and touch, which
# the picker has no use for, yet it asks the X server for every move of the
# mouse anywhere on the screen, so an open picker woke up whenever the user
# moved the mouse over other windows. The core events of its own window
# tell it all it needs. XFixes goes with it: SDL uses it only to confine
# the pointer, through XInput2.
set(vorhel_sdl_options
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
  -DSDL_AUDIO=OFF -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF
  -DSDL_SENSOR=OFF -DSDL_POWER=OFF
  -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF
  -DSDL_WAYLAND=OFF -DSDL_KMSDRM=OFF -DSDL_DIRECTFB=OFF
  -DSDL_DBUS=OFF -DSDL_IBUS=OFF -DSDL_LIBUDEV=OFF -DSDL_PIPEWIRE=OFF -DSDL_LIBSAMPLERATE=OFF
  -DSDL_X11=ON -DSDL_X11_SHARED=OFF -DSDL_X11_XINPUT=OFF -DSDL_X11_XFIXES=OFF -DSDL_OFFSCREEN=ON -DSDL_DUMMYVIDEO=ON)
# SDL2_ttf finds its SDL2 beside itself, in the build's prefix and installed
# alike; without that, a program that needs SDL2_ttf alone would be given the
# system's SDL2, or none.
set(vorhel_sdl_ttf_options
  -DBUILD_SHARED_LIBS=ON -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
  "-DCMAKE_INSTALL_RPATH=\$ORIGIN")

set(vorhel_sdl_prefix "${VORHEL_SDL_ROOT}/prefix")
set(vorhel_sdl_stamp "${vorhel_sdl_prefix}/built-with")
string(SHA256 vorhel_sdl_wanted "${vorhel_sdl_options};${vorhel_sdl_ttf_options}")

# Runs one step of the build; stops the configuration with its log if it fails.
function(vorhel_sdl_step name)
  set(log "${VORHEL_SDL_ROOT}/logs/${name}.log")
  execute_process(COMMAND ${ARGN} OUTPUT_FILE "${log}" ERROR_FILE "${log}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(READ "${log}" text)
    string(LENGTH "${text}" length)
    if(length GREATER 4000)
      math(EXPR from "${length} - 4000")
      string(SUBSTRING "${text}" ${from} 4000 text)
    endif()
    message(FATAL_ERROR "Building SDL2: step '${name}' failed (${result}); its log is ${log}:\n${text}")
  endif()
endfunction()

function(vorhel_build_sdl)
  file(REMOVE_RECURSE "${VORHEL_SDL_ROOT}/logs" "${vorhel_sdl_prefix}" "${VORHEL_SDL_ROOT}/build")
  file(MAKE_DIRECTORY "${VORHEL_SDL_ROOT}/logs" "${VORHEL_SDL_ROOT}/sources")
  file(GLOB sdl_source LIST_DIRECTORIES true "${VORHEL_SDL_ROOT}/sources/libsdl2-2.*")
  file(GLOB ttf_source LIST_DIRECTORIES true "${VORHEL_SDL_ROOT}/sources/libsdl2-ttf-2.*")
  if(NOT sdl_source OR NOT ttf_source)
    message(STATUS "SDL2: fetching Debian's sources of SDL2 and SDL2_ttf")
    file(REMOVE_RECURSE "${VORHEL_SDL_ROOT}/sources")
    file(MAKE_DIRECTORY "${VORHEL_SDL_ROOT}/sources")
    vorhel_sdl_step(fetch "${PROJECT_SOURCE_DIR}/cmake/fetch-debian-sources" "${VORHEL_SDL_ROOT}/sources"
      libsdl2 libsdl2-ttf)
    file(GLOB sdl_source LIST_DIRECTORIES true "${VORHEL_SDL_ROOT}/sources/libsdl2-2.*")
    file(GLOB ttf_source LIST_DIRECTORIES true "${VORHEL_SDL_ROOT}/sources/libsdl2-ttf-2.*")
  endif()
  list(FILTER sdl_source INCLUDE REGEX "/libsdl2-2\\.[^/]*$")
  list(FILTER ttf_source INCLUDE REGEX "/libsdl2-ttf-2\\.[^/]*$")
  if(NOT IS_DIRECTORY "${sdl_source}" OR NOT IS_DIRECTORY "${ttf_source}")
    message(FATAL_ERROR "SDL2: no unpacked sources in ${VORHEL_SDL_ROOT}/sources")
  endif()

  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  set(jobs $ENV{VORHEL_JOBS})
  if(NOT jobs)
    set(jobs ${cores})
  endif()
  message(STATUS "SDL2: building ${sdl_source} and ${ttf_source} (once, about a minute)")
  set(common -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=${vorhel_sdl_prefix}"
    -DCMAKE_INSTALL_LIBDIR=lib)
  set(sdl_build "${VORHEL_SDL_ROOT}/build/sdl2")
  set(ttf_build "${VORHEL_SDL_ROOT}/build/sdl2_ttf")
  vorhel_sdl_step(sdl2-configure ${CMAKE_COMMAND} -S "${sdl_source}" -B "${sdl_build}" ${common} ${vorhel_sdl_options})
  vorhel_sdl_step(sdl2-build ${CMAKE_COMMAND} --build "${sdl_build}" -j ${jobs})
  vorhel_sdl_step(sdl2-install ${CMAKE_COMMAND} --install "${sdl_build}")
  vorhel_sdl_step(sdl2_ttf-configure ${CMAKE_COMMAND} -S "${ttf_source}" -B "${ttf_build}" ${common}
    "-DCMAKE_PREFIX_PATH=${vorhel_sdl_prefix}" ${vorhel_sdl_ttf_options})
  vorhel_sdl_step(sdl2_ttf-build ${CMAKE_COMMAND} --build "${ttf_build}" -j ${jobs})
  vorhel_sdl_step(sdl2_ttf-install ${CMAKE_COMMAND} --install "${ttf_build}")
  # SDL leaves out quietly what it finds no headers for; the picker's window
  # would then behave otherwise (no cursors, no screen sizes from XRandR).
  file(READ "${vorhel_sdl_prefix}/include/SDL2/SDL_config.h" config)
  foreach(feature IN ITEMS X11 X11_XCURSOR X11_XDBE X11_XRANDR X11_XSCRNSAVER X11_XSHAPE
                           X11_SUPPORTS_GENERIC_EVENTS X11_HAS_XKBKEYCODETOKEYSYM OFFSCREEN DUMMY)
    if(NOT config MATCHES "#define SDL_VIDEO_DRIVER_${feature} 1")
      message(FATAL_ERROR "SDL2 was built without SDL_VIDEO_DRIVER_${feature}; are the X11 -dev packages "
        "of scripts/packages-run.txt installed? Its configuration log: ${VORHEL_SDL_ROOT}/logs/sdl2-configure.log")
    endif()
  endforeach()
  get_filename_component(sdl_name "${sdl_source}" NAME)
  get_filename_component(ttf_name "${ttf_source}" NAME)
  file(WRITE "${vorhel_sdl_stamp}" "${vorhel_sdl_wanted}\n${sdl_name}\n${ttf_name}\n")
endfunction()

file(MAKE_DIRECTORY "${VORHEL_SDL_ROOT}")
file(LOCK "${VORHEL_SDL_ROOT}/lock" GUARD FILE TIMEOUT 1800 RESULT_VARIABLE vorhel_sdl_lock)
if(NOT vorhel_sdl_lock EQUAL 0)
  message(FATAL_ERROR "SDL2: cannot lock ${VORHEL_SDL_ROOT}/lock: ${vorhel_sdl_lock}")
endif()
set(vorhel_sdl_built "")
if(EXISTS "${vorhel_sdl_stamp}")
  file(STRINGS "${vorhel_sdl_stamp}" vorhel_sdl_built LIMIT_COUNT 1)
endif()
if(NOT vorhel_sdl_built STREQUAL vorhel_sdl_wanted)
  vorhel_build_sdl()
endif()
file(LOCK "${VORHEL_SDL_ROOT}/lock" RELEASE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${vorhel_sdl_stamp}")

find_package(SDL2 CONFIG REQUIRED PATHS "${vorhel_sdl_prefix}" NO_DEFAULT_PATH)
find_package(SDL2_ttf CONFIG REQUIRED PATHS "${vorhel_sdl_prefix}" NO_DEFAULT_PATH)

# Both libraries under their sonames, the names the dynamic loader looks for.
function(vorhel_install_sdl destination)
  foreach(target IN ITEMS SDL2::SDL2 SDL2_ttf::SDL2_ttf)
    get_target_property(file ${target} IMPORTED_LOCATION_RELEASE)
    get_target_property(soname ${target} IMPORTED_SONAME_RELEASE)
    install(FILES "${file}" DESTINATION "${destination}" RENAME "${soname}")
  endforeach()
endfunction()
