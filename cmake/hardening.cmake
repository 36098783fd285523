# Debian's hardening flags, as dpkg-buildflags gives them with every
# hardening feature asked for (stack protector, fortified functions, format
# checks, read-only relocations bound at start), for the optimised Linux
# builds of the picker's own code and for our SDL2 and SDL2_ttf
# (cmake/own_sdl_options.cmake). Only the hardening: the optimisation and debug
# options stay the build type's, and the file-prefix map (which names the
# directory dpkg-buildflags ran in) is left out.
#
# Gives VORHEL_HARDENING_C_FLAGS, VORHEL_HARDENING_CXX_FLAGS (preprocessor
# flags included) and VORHEL_HARDENING_LINK_FLAGS, as lists; all empty when
# VORHEL_HARDENING is OFF, on Windows, or without dpkg-buildflags. The
# fortified functions need optimisation, so the program's Debug builds (and
# the sanitizer build) are built without them.

set(VORHEL_HARDENING_C_FLAGS "")
set(VORHEL_HARDENING_CXX_FLAGS "")
set(VORHEL_HARDENING_LINK_FLAGS "")
if(WIN32)
  return()
endif()
option(VORHEL_HARDENING "Build optimised builds and our SDL with Debian's hardening flags (dpkg-buildflags)" ON)
if(NOT VORHEL_HARDENING)
  return()
endif()
find_program(VORHEL_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT VORHEL_DPKG_BUILDFLAGS)
  message(WARNING "dpkg-buildflags not found (package dpkg-dev): building without Debian's hardening flags")
  return()
endif()

function(vorhel_buildflags variable out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${VORHEL_DPKG_BUILDFLAGS} --get ${variable}
    OUTPUT_VARIABLE flags RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${variable} failed (${result})")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-g|^-O|^-f(file|debug|macro)-prefix-map=")
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

vorhel_buildflags(CPPFLAGS vorhel_cppflags)
vorhel_buildflags(CFLAGS vorhel_cflags)
vorhel_buildflags(CXXFLAGS vorhel_cxxflags)
vorhel_buildflags(LDFLAGS VORHEL_HARDENING_LINK_FLAGS)
set(VORHEL_HARDENING_C_FLAGS ${vorhel_cppflags} ${vorhel_cflags})
set(VORHEL_HARDENING_CXX_FLAGS ${vorhel_cppflags} ${vorhel_cxxflags})
