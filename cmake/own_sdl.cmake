# SDL2 and SDL2_ttf for the picker, built from Debian's own sources with only
# what the picker uses, with a FreeType of our own: on Linux one shared
# library of ours, libvorhel-sdl.so.0, shipped in the program directory; on
# Windows static libraries linked into our engine's DLL.
#
# Why not Debian's libraries on Linux: Debian's SDL2 is built for every kind
# of program and links some 35 libraries that the picker never uses (sound
# servers, Wayland, DRM, D-Bus and, through them, codecs and crypto), and
# Debian's SDL2_ttf links HarfBuzz and GLib. Every start of the picker
# loaded all of them: about a third of its start-up before the window.
# Ours has the video and events of SDL2 (X11 on Linux, plain Win32 on
# Windows), threads, timers, files, shared objects and the desktop calls
# (opening URLs), and SDL2_ttf over FreeType alone; the picker's texts need no
# shaping. Packagers who prefer the distribution's libraries (and its
# security updates) configure with -DVORHEL_SYSTEM_SDL=ON.
#
# The sources come from the machine's Debian archive through apt (checked
# against the archive's signed index; see cmake/fetch-debian-sources), at
# the newest version the archive offers that is at least the one recorded
# below, with our patches (cmake/patches/) applied. They are built once for
# all of a checkout's build trees, under VORHEL_SDL_ROOT
# (cmake/debian_build.cmake), and again whenever the archive offers a newer
# version (its lists are looked at again at most once a day), a recorded
# version rises, or our patches or the options below change; a lock keeps
# build trees configured at the same time from building them twice. The build uses
# CMAKE_BUILD_PARALLEL_LEVEL jobs when that is set (as for `cmake --build`),
# otherwise one per core.
#
# Gives the targets SDL2::SDL2 and SDL2_ttf::SDL2_ttf (on Linux both the
# one shared library, on Windows the static libraries with FreeType and the
# system libraries they need), vorhel_install_sdl(DESTINATION) to install
# the Linux library into a directory, and VORHEL_SDL_LICENCES, the
# libraries' licence files. In the build tree, programs find the Linux
# library where it was built (CMake's run-time path); installed, in their
# own directory ($ORIGIN).

option(VORHEL_SYSTEM_SDL "Use the system's SDL2 and SDL2_ttf (Linux) instead of building our own" OFF)

# The Debian source packages built, each at the newest version Debian's
# archive offers that is at least the one here: the oldest we accept, the one
# tested. A fix Debian publishes (a security update) is fetched and built by
# itself; raise a version here once it is tested, so that no machine builds
# an older one.
set(vorhel_sdl_sources
  libsdl2     2.26.5+dfsg-1
  libsdl2-ttf 2.20.1+dfsg-2
  freetype    2.12.1+dfsg-5+deb12u4)

# The same on every platform. Without audio, joysticks, haptics, sensors,
# power and SDL's renderers (the engine draws on the window's surface), and
# without OpenGL, OpenGL ES and Vulkan.
set(vorhel_sdl_options
  -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
  -DSDL_AUDIO=OFF -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF
  -DSDL_SENSOR=OFF -DSDL_POWER=OFF
  -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF
  -DSDL_OFFSCREEN=ON -DSDL_DUMMYVIDEO=ON)
set(vorhel_sdl_ttf_options
  -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF)
if(WIN32)
  # Static, linked into the engine's DLL; no Direct3D, DirectX or XInput.
  # FreeType (which Windows lacks) without the libraries it may use for
  # compressed fonts, PNG glyphs and shaping: the system's fonts need none.
  set(vorhel_sdl_platform windows-i686)
  set(vorhel_sdl_packages freetype libsdl2 libsdl2-ttf)
  set(vorhel_options_freetype -DBUILD_SHARED_LIBS=OFF
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
  list(APPEND vorhel_sdl_options -DSDL_SHARED=OFF -DSDL_STATIC=ON
    -DSDL_DIRECTX=OFF -DSDL_RENDER_D3D=OFF -DSDL_XINPUT=OFF -DSDL_WASAPI=OFF)
  list(APPEND vorhel_sdl_ttf_options -DBUILD_SHARED_LIBS=OFF)
else()
  # Without XInput2: SDL uses it only for relative mouse mode and touch,
  # which the picker has no use for, yet it asks the X server for every move
  # of the mouse anywhere on the screen, so an open picker woke up whenever
  # the user moved the mouse over other windows. The core events of its own
  # window tell it all it needs. XFixes goes with it: SDL uses it only to
  # confine the pointer, through XInput2. Without the screen saver
  # extension, which SDL calls only to keep the screen saver off (the program
  # lets it run: SDL_HINT_VIDEO_ALLOW_SCREENSAVER), and without Xcursor,
  # which SDL uses only for cursors made from an image (the picker keeps the
  # desktop's cursor): each was one more library (with XFixes, Xcursor's
  # own) loaded at every start for nothing.
  #
  # All three static and position independent, linked into one shared
  # library of ours (vorhel_sdl, below) that the program and the engine both
  # load: they must share one SDL, since the program hands its window to the
  # engine. FreeType is our own as on Windows, without the libraries it may
  # use for compressed fonts, PNG glyphs and shaping (the system's FreeType
  # brought libpng, zlib and Brotli into every start, unused). Each function
  # and object in a section of its own, so that the shared library's link
  # leaves out what nothing reaches.
  set(vorhel_sdl_platform linux)
  set(vorhel_sdl_packages freetype libsdl2 libsdl2-ttf)
  set(vorhel_options_freetype -DBUILD_SHARED_LIBS=OFF
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
  list(APPEND vorhel_sdl_options -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=ON
    -DSDL_WAYLAND=OFF -DSDL_KMSDRM=OFF -DSDL_DIRECTFB=OFF
    -DSDL_DBUS=OFF -DSDL_IBUS=OFF -DSDL_LIBUDEV=OFF -DSDL_PIPEWIRE=OFF -DSDL_LIBSAMPLERATE=OFF
    -DSDL_X11=ON -DSDL_X11_SHARED=OFF -DSDL_X11_XINPUT=OFF -DSDL_X11_XFIXES=OFF -DSDL_X11_XSCRNSAVER=OFF
    -DSDL_X11_XCURSOR=OFF -DHAVE_LIBM=OFF -DHAVE_SCALBN=OFF -DHAVE_SCALBNF=OFF)
  list(APPEND vorhel_sdl_ttf_options -DBUILD_SHARED_LIBS=OFF)
  # HAVE_LIBM=OFF: SDL's own mathematics (its src/libm) in place of the
  # system's maths library, which was loaded at every start (0.4 MiB of the
  # picker's resident memory) for functions the picker never calls; nothing
  # else the picker loads needs it. (scalbn and scalbnf, which the C library
  # has too, are SDL's own as well: taken from the C library, they made every
  # library linked with this one load the maths library, which the linker
  # finds first.)
  #
  # Debian's hardening flags (cmake/hardening.cmake), as Debian builds its
  # own copies. Optimised for size: most of the library's pages are resident
  # however little of them runs (the kernel maps file pages 64 KiB around
  # each fault), and at -Os the picker's resident memory is 250 KiB smaller
  # than at -O2 for 0.7 M more instructions to its first frame, 4% (see
  # bench/README.md).
  set(vorhel_sdl_optimisation -Os)
  list(JOIN VORHEL_HARDENING_C_FLAGS " " vorhel_sdl_c_flags)
  string(APPEND vorhel_sdl_c_flags " -ffunction-sections -fdata-sections")
  foreach(vorhel_sdl_list IN ITEMS vorhel_options_freetype vorhel_sdl_options vorhel_sdl_ttf_options)
    list(APPEND ${vorhel_sdl_list} -DCMAKE_POSITION_INDEPENDENT_CODE=ON "-DCMAKE_C_FLAGS=${vorhel_sdl_c_flags}"
      "-DCMAKE_C_FLAGS_RELEASE=${vorhel_sdl_optimisation} -DNDEBUG")
  endforeach()
endif()
set(vorhel_options_libsdl2 ${vorhel_sdl_options})
set(vorhel_options_libsdl2-ttf ${vorhel_sdl_ttf_options})

if(VORHEL_SYSTEM_SDL)
  if(WIN32)
    message(FATAL_ERROR "VORHEL_SYSTEM_SDL is for Linux; the Windows engine links its own SDL2 statically")
  endif()
  find_package(SDL2 CONFIG REQUIRED)
  find_package(SDL2_ttf CONFIG REQUIRED)
  function(vorhel_install_sdl destination)
  endfunction()
  return()
endif()

set(VORHEL_SDL_ROOT "${PROJECT_SOURCE_DIR}/build/sdl" CACHE PATH
  "Where SDL2 and SDL2_ttf are fetched and built, once for all build trees")
set(vorhel_sdl_prefix "${VORHEL_SDL_ROOT}/${vorhel_sdl_platform}/prefix")
include(${CMAKE_CURRENT_LIST_DIR}/debian_build.cmake)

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
# What earlier versions of this file left, with one tree for Linux alone.
file(GLOB vorhel_sdl_old LIST_DIRECTORIES true "${VORHEL_SDL_ROOT}/prefix" "${VORHEL_SDL_ROOT}/build"
  "${VORHEL_SDL_ROOT}/sources/libsdl2-2.*" "${VORHEL_SDL_ROOT}/sources/libsdl2-ttf-2.*"
  "${VORHEL_SDL_ROOT}/sources/libsdl2_*" "${VORHEL_SDL_ROOT}/sources/libsdl2-ttf_*")
if(vorhel_sdl_old)
  file(REMOVE_RECURSE ${vorhel_sdl_old})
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

# The versions built (VORHEL_SDL_VERSION_<package>), and the licences of what
# the libraries built here, for the packages:
# FreeType's (docs/FTL.TXT, the one we take of its two) asks that what is
# distributed cites it.
set(vorhel_sdl_licence_libsdl2 LICENSE.txt)
set(vorhel_sdl_licence_libsdl2-ttf LICENSE.txt)
set(vorhel_sdl_licence_freetype docs/FTL.TXT)
set(VORHEL_SDL_LICENCES "")
foreach(vorhel_sdl_package IN LISTS vorhel_sdl_packages)
  file(STRINGS "${VORHEL_SDL_ROOT}/sources/${vorhel_sdl_package}/unpacked" vorhel_sdl_tree)
  list(GET vorhel_sdl_tree 0 vorhel_sdl_built)
  string(REGEX REPLACE "^[^ ]+ ([^ ]+).*" "\\1" VORHEL_SDL_VERSION_${vorhel_sdl_package} "${vorhel_sdl_built}")
  list(GET vorhel_sdl_tree 1 vorhel_sdl_tree)
  list(APPEND VORHEL_SDL_LICENCES
    "${VORHEL_SDL_ROOT}/sources/${vorhel_sdl_package}/${vorhel_sdl_tree}/${vorhel_sdl_licence_${vorhel_sdl_package}}")
endforeach()

if(WIN32)
  # Cross-compiling, the prefix is searched as one of the compiler's roots
  # while the packages are found, so that SDL2_ttf finds the FreeType beside
  # it.
  set(vorhel_sdl_find_root "${CMAKE_FIND_ROOT_PATH}")
  list(APPEND CMAKE_FIND_ROOT_PATH "${vorhel_sdl_prefix}")
  find_package(SDL2 CONFIG REQUIRED PATHS "${vorhel_sdl_prefix}" NO_DEFAULT_PATH)
  find_package(SDL2_ttf CONFIG REQUIRED PATHS "${vorhel_sdl_prefix}" NO_DEFAULT_PATH)
  set(CMAKE_FIND_ROOT_PATH "${vorhel_sdl_find_root}")
  # The static SDL2_ttf names neither SDL2 nor, by this name, itself.
  add_library(SDL2_ttf::SDL2_ttf INTERFACE IMPORTED)
  target_link_libraries(SDL2_ttf::SDL2_ttf INTERFACE SDL2_ttf::SDL2_ttf-static SDL2::SDL2)
  return()
endif()

# Linux: the one shared library, libvorhel-sdl.so.0, that the program, the
# engine and the accessibility module link in place of SDL2 and SDL2_ttf.
# SDL2 whole (every function of its API, which the library exports), SDL2_ttf
# whole, and of FreeType what SDL2_ttf calls; the linker then leaves out
# every section that no exported function reaches. It exports the API of
# SDL2 and SDL2_ttf and nothing else (FreeType's functions stay inside), and
# binds its own calls inside itself.
#
# Its name is ours, not SDL's: it is not the library that SDL's soname
# promises (no audio, no joysticks, no renderers, and SDL2_ttf inside it), so
# no other program may be given it for SDL, nor the picker SDL's for it; it
# lives in the program directory, found through $ORIGIN, never in the
# dynamic loader's cache. Its soname's number rises when what it exports
# changes incompatibly.
#
# SDL2::SDL2 and SDL2_ttf::SDL2_ttf are made before SDL's packages are read,
# so that their own SDL2::SDL2 (the static library itself) is not made; both
# give the headers and this library. FreeType is found where it was built.
add_library(SDL2::SDL2 INTERFACE IMPORTED)
add_library(SDL2_ttf::SDL2_ttf INTERFACE IMPORTED)
set(FREETYPE_INCLUDE_DIR_ft2build "${vorhel_sdl_prefix}/include/freetype2")
set(FREETYPE_INCLUDE_DIR_freetype2 "${vorhel_sdl_prefix}/include/freetype2")
set(FREETYPE_LIBRARY_RELEASE "${vorhel_sdl_prefix}/lib/libfreetype.a")
find_package(SDL2 CONFIG REQUIRED PATHS "${vorhel_sdl_prefix}" NO_DEFAULT_PATH)
find_package(SDL2_ttf CONFIG REQUIRED PATHS "${vorhel_sdl_prefix}" NO_DEFAULT_PATH)

set(vorhel_sdl_exports "${CMAKE_BINARY_DIR}/vorhel-sdl.map")
file(CONFIGURE OUTPUT "${vorhel_sdl_exports}"
  CONTENT "{\n  global:\n    SDL_*;\n    TTF_*;\n  local:\n    *;\n};\n")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/vorhel-sdl.c" CONTENT "/* SDL2, SDL2_ttf and FreeType in one library: all from their archives. */\ntypedef int vorhel_sdl_archives_only;\n")
add_library(vorhel_sdl SHARED "${CMAKE_BINARY_DIR}/vorhel-sdl.c")
target_link_libraries(vorhel_sdl PRIVATE
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,SDL2::SDL2-static,SDL2_ttf::SDL2_ttf-static>")
# Linked with Debian's hardening flags in every build type, as its archives
# are compiled with them.
target_link_options(vorhel_sdl PRIVATE -Wl,--gc-sections -Wl,-Bsymbolic -Wl,--no-undefined
  "-Wl,--version-script=${vorhel_sdl_exports}" ${VORHEL_HARDENING_LINK_FLAGS})
# The functions a session of the picker runs laid out together
# (vorhel_hot_layout, cmake/own_runtime.cmake); and the relative relocations
# (FreeType's and SDL's tables of functions) packed, so that the dynamic
# loader reads a few hundred bytes of them, not 160 KiB.
vorhel_hot_layout(vorhel_sdl)
target_link_options(vorhel_sdl PRIVATE -Wl,-z,pack-relative-relocs)
set_target_properties(vorhel_sdl PROPERTIES
  OUTPUT_NAME vorhel-sdl
  SOVERSION 0
  LINK_DEPENDS "${vorhel_sdl_exports}"
  # In the build tree in a directory of its own, not in the program
  # directory: programs find it through a run-time path naming its
  # directory, and the program also looks for its engine by bare name
  # (after its own directory), which that path would then answer with the
  # build's engine for a copy of the program elsewhere.
  LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/vorhel-sdl")
foreach(vorhel_sdl_target IN ITEMS SDL2::SDL2 SDL2_ttf::SDL2_ttf)
  set_target_properties(${vorhel_sdl_target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${vorhel_sdl_prefix}/include;${vorhel_sdl_prefix}/include/SDL2"
    INTERFACE_LINK_LIBRARIES vorhel_sdl)
endforeach()

# Installed into a directory (the program directory) under its soname, the
# name the dynamic loader looks for, and stripped by an install that strips
# (cmake --install --strip, and the Debian package).
function(vorhel_install_sdl destination)
  install(TARGETS vorhel_sdl LIBRARY DESTINATION "${destination}" NAMELINK_SKIP)
endfunction()
