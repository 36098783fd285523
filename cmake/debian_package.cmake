# The Debian package for Linux users, made from the release build tree by
#
#   cmake --build --preset release --target package
#
# (build/release/vorhel-colour-picker_<version>_amd64.deb). It holds the
# install (app/linux/install/install.cmake) under /usr, every ELF file
# stripped (our libvorhel-sdl.so.0 too, see vorhel_install_sdl), with Depends
# computed by dpkg-shlibdeps (cmake/debian_depends.cmake): our own SDL2,
# SDL2_ttf and FreeType in libvorhel-sdl.so.0, found beside the executable
# through $ORIGIN, are the package's own files, so neither the system's SDL
# nor its FreeType is a dependency (fontconfig still brings the latter). No
# maintainer script runs ldconfig: the library is private to the program
# directory, which the dynamic loader's cache never sees. The one script, prerm, removes the
# engine's log (which the engine keeps in the program directory when run by
# root) with the package.
set(VORHEL_PACKAGE_NAME vorhel-colour-picker)
# The package's maintainer (the control file, the changelog, the copyright
# file's contact). A placeholder address under the reserved example.org until
# the lab names the address that answers for the package.
set(VORHEL_MAINTAINER "Vorhel Software Lab <picker@vorhel.example.org>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VORHEL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vorhel Software Lab")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small colour picker that copies colours as hexadecimal digits")
# The extended description (CPack puts the synopsis before it, and a "." in
# each empty line): lines of at most 80 characters, and not the synopsis
# again.
set(CPACK_PACKAGE_DESCRIPTION [=[
One window: three scroll bars for red, green and blue with their readouts,
a large preview of the colour and a palette of 49 preset swatches. One
button puts the colour on the clipboard as eight hexadecimal digits (its
four bytes, least significant first); what was copied can still be pasted
after the picker has closed. The mouse and the keyboard both work it, and
on a HiDPI screen it is drawn at the desktop's scale.

With the option --print it also writes every copied colour to standard
output, for use in shell scripts.

The window's texts are Chinese.]=])
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORHEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_depends.cmake)
# The install runs with the package's own prefix and a staging DESTDIR, so
# that the desktop entry names /usr/bin/vorhel-colour-picker.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(VORHEL_PACKAGE_PROGRAM_DIR ${CPACK_PACKAGING_INSTALL_PREFIX}/${VORHEL_INSTALL_PROGRAM_DIR})
configure_file(${PROJECT_SOURCE_DIR}/app/linux/install/debian/prerm.in
  ${CMAKE_BINARY_DIR}/debian-control/prerm @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian-control/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Every time stamp in the package is the time of the sources (the last
# commit's), not the build's (cmake/source_date.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
set(CPACK_VORHEL_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_VORHEL_CHANGELOG "${PROJECT_SOURCE_DIR}/app/linux/install/debian/changelog.in")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CPACK_OUTPUT_CONFIG_FILE "${CMAKE_BINARY_DIR}/CPackConfig.cmake")
include(CPack)
