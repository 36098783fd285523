# Installing the picker on Linux, under any prefix (~/.local, /usr/local):
#
#   <prefix>/lib/vorhel-colour-picker/   the program directory: the
#                                        executable, the engine library (see
#                                        kv2d/), the engine page, the
#                                        clipboard keeper, and our
#                                        libvorhel-sdl.so.0 (SDL2, SDL2_ttf
#                                        and FreeType, see
#                                        cmake/own_sdl.cmake), which the
#                                        executable and the engine find
#                                        beside themselves
#   <prefix>/bin/vorhel-colour-picker    a relative link to the executable
#   <prefix>/share/applications/         the desktop entry
#   <prefix>/share/icons/hicolor/48x48/apps/  the icon, 48 by 48
#   <prefix>/share/metainfo/             AppStream metadata
#   <prefix>/share/man/man1/             the manual page
#   <prefix>/share/doc/vorhel-colour-picker/  the copyright file (Debian's
#                                        machine-readable format) and the
#                                        changelog
#
# The program finds its directory through the link (it resolves its own
# executable's real path). The program directory need not be writable: the
# engine then simply keeps no log.
set(VORHEL_APP_ID lab.vorhel.ColourPicker)
set(install_source ${CMAKE_CURRENT_LIST_DIR})
set(install_build ${CMAKE_CURRENT_BINARY_DIR}/install)

# The icon theme's PNG, made at build time from the window icon's pixels.
add_executable(vorhel-make-png ${install_source}/make_png.cpp ${ROOT}/app/icon_pixels.cpp)
target_include_directories(vorhel-make-png PRIVATE ${ROOT})
set_target_properties(vorhel-make-png PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${install_build})
add_custom_command(OUTPUT ${install_build}/${VORHEL_APP_ID}.png
  COMMAND vorhel-make-png ${install_build}/${VORHEL_APP_ID}.png
  DEPENDS vorhel-make-png
  COMMENT "Drawing the program's icon as a PNG")
add_custom_target(vorhel-icon-png ALL DEPENDS ${install_build}/${VORHEL_APP_ID}.png)

# (The executable itself is installed by vorhel_platform_executable, once it
# exists.)
install(FILES ${ROOT}/app/engine.html DESTINATION ${VORHEL_INSTALL_PROGRAM_DIR})
vorhel_install_sdl(${VORHEL_INSTALL_PROGRAM_DIR})
install(FILES ${install_build}/${VORHEL_APP_ID}.png DESTINATION share/icons/hicolor/48x48/apps)
install(FILES ${install_source}/${VORHEL_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The manual page and the changelog, compressed as Debian has them (gzip -9n:
# no name or time in the header, so the same text gives the same bytes), and
# the copyright file, naming the licences of the SDL2, SDL2_ttf and FreeType
# we ship.
find_program(VORHEL_GZIP gzip REQUIRED)
set(doc_dir share/doc/${VORHEL_PACKAGE_NAME})
configure_file(${install_source}/vorhel-colour-picker.1.in ${install_build}/vorhel-colour-picker.1 @ONLY)
configure_file(${install_source}/debian/changelog.in ${install_build}/changelog @ONLY)
foreach(file IN ITEMS vorhel-colour-picker.1 changelog)
  add_custom_command(OUTPUT ${install_build}/${file}.gz
    COMMAND ${VORHEL_GZIP} -9nkf ${install_build}/${file}
    DEPENDS ${install_build}/${file}
    COMMENT "Compressing ${file}")
endforeach()
add_custom_target(vorhel-compressed-docs ALL
  DEPENDS ${install_build}/vorhel-colour-picker.1.gz ${install_build}/changelog.gz)
set(VORHEL_SDL_COPYRIGHT_FILES "")
set(VORHEL_SDL_COPYRIGHT_LICENCES "")
if(NOT VORHEL_SYSTEM_SDL)
  # SDL2's and SDL2_ttf's holders from the first line of their licence
  # ("Copyright (C) <years> <holder>"), FreeType's from its Debian copyright
  # file (its licence names none); the FreeType License's text follows the
  # others, each line indented as the format wants.
  foreach(package licence IN ZIP_LISTS vorhel_sdl_packages VORHEL_SDL_LICENCES)
    if(package STREQUAL "freetype")
      get_filename_component(tree "${licence}" DIRECTORY)
      get_filename_component(tree "${tree}" DIRECTORY)
      file(READ "${tree}/debian/copyright" text)
      if(NOT text MATCHES "\nFiles: \\*\nCopyright: ([^\n]+)\n")
        message(FATAL_ERROR "No copyright holders of FreeType's files in ${tree}/debian/copyright")
      endif()
      set(copyright_freetype "${CMAKE_MATCH_1}")
      file(STRINGS "${licence}" lines)
      set(VORHEL_FTL_TEXT "License: FTL\n")
      foreach(line IN LISTS lines)
        string(STRIP "${line}" stripped)
        if(stripped STREQUAL "")
          string(APPEND VORHEL_FTL_TEXT " .\n")
        else()
          string(APPEND VORHEL_FTL_TEXT " ${line}\n")
        endif()
      endforeach()
    else()
      file(STRINGS "${licence}" line LIMIT_COUNT 1)
      string(REGEX REPLACE "^Copyright \\([Cc]\\) " "" copyright_${package} "${line}")
    endif()
  endforeach()
  set(VORHEL_SDL2_COPYRIGHT "${copyright_libsdl2}")
  set(VORHEL_SDL2_VERSION "${VORHEL_SDL_VERSION_libsdl2}")
  set(VORHEL_SDL2_TTF_COPYRIGHT "${copyright_libsdl2-ttf}")
  set(VORHEL_SDL2_TTF_VERSION "${VORHEL_SDL_VERSION_libsdl2-ttf}")
  set(VORHEL_FREETYPE_COPYRIGHT "${copyright_freetype}")
  set(VORHEL_FREETYPE_VERSION "${VORHEL_SDL_VERSION_freetype}")
  file(READ ${install_source}/debian/copyright-sdl-files.in VORHEL_SDL_COPYRIGHT_FILES)
  string(CONFIGURE "${VORHEL_SDL_COPYRIGHT_FILES}" VORHEL_SDL_COPYRIGHT_FILES @ONLY)
  file(READ ${install_source}/debian/copyright-sdl-licences.txt VORHEL_SDL_COPYRIGHT_LICENCES)
  string(APPEND VORHEL_SDL_COPYRIGHT_LICENCES "\n${VORHEL_FTL_TEXT}")
endif()
configure_file(${install_source}/debian/copyright.in ${install_build}/copyright @ONLY)
if(NOT VORHEL_SYSTEM_SDL)
  # Lintian's reading of our FreeType, with its reason.
  install(FILES ${install_source}/debian/lintian-overrides DESTINATION share/lintian/overrides
          RENAME ${VORHEL_PACKAGE_NAME})
endif()
install(FILES ${install_build}/vorhel-colour-picker.1.gz DESTINATION share/man/man1)
install(FILES ${install_build}/copyright ${install_build}/changelog.gz DESTINATION ${doc_dir})

# The link and the desktop entry depend on the prefix given at install time
# (cmake --install --prefix), so they are made then. The entry names the
# link by its absolute path: ~/.local/bin, for one, need not be on the
# desktop's PATH.
set(link_target ../${VORHEL_INSTALL_PROGRAM_DIR}/vorhel-colour-picker)
set(entry_template ${install_source}/${VORHEL_APP_ID}.desktop.in)
set(entry_built ${install_build}/${VORHEL_APP_ID}.desktop)
set(install_code [=[
  set(bin "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
  file(MAKE_DIRECTORY "${bin}")
  message(STATUS "Installing: ${bin}/vorhel-colour-picker -> @link_target@")
  file(CREATE_LINK "@link_target@" "${bin}/vorhel-colour-picker" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/bin/vorhel-colour-picker")

  set(VORHEL_EXECUTABLE "${CMAKE_INSTALL_PREFIX}/bin/vorhel-colour-picker")
  set(VORHEL_APP_ID "@VORHEL_APP_ID@")
  configure_file("@entry_template@" "@entry_built@" @ONLY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "@entry_built@")
]=])
string(CONFIGURE "${install_code}" install_code @ONLY)
install(CODE "${install_code}")
