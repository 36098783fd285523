# Run by CPack (CPACK_PRE_BUILD_SCRIPTS, see cmake/debian_package.cmake) once
# the Debian package's files are staged and before the package is made: its
# Depends, as dpkg-shlibdeps computes them from every ELF file it holds, and
# the libraries loaded at run time.
#
# Not CPack's own run of dpkg-shlibdeps (CPACK_DEBIAN_PACKAGE_SHLIBDEPS): with
# it, CPack 3.25 takes any library in a directory under /usr/lib for one of
# the dynamic loader's cache and adds maintainer scripts that run ldconfig.
# Ours are private to the program directory, where the cache never looks.
#
# The library the package carries itself (our libvorhel-sdl.so.0, which the
# program and the engine find through $ORIGIN) is the package's own: dpkg-shlibdeps finds
# them in the staged tree (its root marked by a DEBIAN directory, as in a
# package build) and makes no dependency of them.
set(root "${CPACK_TEMPORARY_DIRECTORY}")
set(work "${CPACK_TEMPORARY_DIRECTORY}-shlibdeps")
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${root}/*")
set(elves "")
foreach(file IN LISTS staged)
  if(NOT IS_SYMLINK "${file}")
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      list(APPEND elves "${file}")
    endif()
  endif()
endforeach()
if(NOT elves)
  message(FATAL_ERROR "No ELF file staged in ${root}")
endif()

find_program(VORHEL_DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/debian" "${root}/DEBIAN")
file(WRITE "${work}/debian/control" "")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${VORHEL_DPKG_SHLIBDEPS} -O ${elves}
  WORKING_DIRECTORY "${work}"
  OUTPUT_VARIABLE found ERROR_VARIABLE problems RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${work}" "${root}/DEBIAN")
if(NOT result EQUAL 0 OR NOT found MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps failed (${result}):\n${problems}")
endif()
set(depends "${CMAKE_MATCH_1}")

# Libraries that the programs load themselves, when they need them, and that
# no ELF file names: fontconfig, loaded the first time a font is looked for.
# Each gets the dependency that its package's shlibs file gives, as
# dpkg-shlibdeps would give it.
foreach(library IN ITEMS "libfontconfig 1")
  string(REPLACE " " ".so." soname "${library}")
  execute_process(COMMAND dpkg-query -S "*/${soname}" OUTPUT_VARIABLE owners RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT owners MATCHES "^([^:, ]+(:[^:, ]+)?): ")
    message(FATAL_ERROR "No installed package holds ${soname}")
  endif()
  execute_process(COMMAND dpkg-query --control-path "${CMAKE_MATCH_1}" shlibs
    OUTPUT_VARIABLE shlibs RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(result EQUAL 0 AND EXISTS "${shlibs}")
    file(STRINGS "${shlibs}" lines REGEX "^${library} ")
  else()
    set(lines "")
  endif()
  list(LENGTH lines count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "The package holding ${soname} gives no dependency for it in its shlibs file")
  endif()
  string(REPLACE "${library} " "" dependency "${lines}")
  string(APPEND depends ", ${dependency}")
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
