# The Windows packages, made from the windows build tree: a zip of the
# program directory, for those who keep the picker in a folder of their own,
#
#   cmake --build --preset windows --target package
#
# (build/windows/vorhel-colour-picker-<version>-windows-i686.zip), and an
# installer (cmake/windows_installer.nsi.in, made with makensis of Debian's
# nsis) holding the same files,
#
#   cmake --build --preset windows --target installer
#
# (build/windows/vorhel-colour-picker-<version>-windows-i686-setup.exe).
# Both hold the executable, our engine and the engine page, as the build
# left them in build/windows/bin/, and the licences of the libraries linked
# into the engine. The test build of the program stays out.
install(PROGRAMS $<TARGET_FILE:vorhel-colour-picker> $<TARGET_FILE:kv2d> DESTINATION .)
install(FILES "${VORHEL_PROGRAM_DIR}/engine.html" DESTINATION .)
foreach(licence IN ZIP_LISTS vorhel_sdl_packages VORHEL_SDL_LICENCES)
  install(FILES "${licence_1}" DESTINATION licences RENAME "${licence_0}.txt")
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME vorhel-colour-picker)
set(CPACK_PACKAGE_FILE_NAME "vorhel-colour-picker-${PROJECT_VERSION}-windows-i686")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CPACK_OUTPUT_CONFIG_FILE "${CMAKE_BINARY_DIR}/CPackConfig.cmake")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/windows_package_time.cmake")
set(CPACK_VORHEL_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
include(CPack)

# The installer. Its script names each file, so that the uninstaller removes
# exactly those.
find_program(VORHEL_MAKENSIS makensis)
set(VORHEL_INSTALLER_FILE "${CMAKE_BINARY_DIR}/vorhel-colour-picker-${PROJECT_VERSION}-windows-i686-setup.exe")
set(VORHEL_INSTALLER_SCRIPT "${CMAKE_BINARY_DIR}/installer/vorhel-colour-picker.nsi")
# The key of the entry among the installed apps, which a newer version finds;
# never to change.
set(VORHEL_UPGRADE_ID lab.vorhel.ColourPicker)
get_property(VORHEL_ICON_FILE GLOBAL PROPERTY VORHEL_ICON_FILE)
set(VORHEL_INSTALLER_LICENCES "")
set(VORHEL_UNINSTALLER_LICENCES "")
foreach(licence IN ZIP_LISTS vorhel_sdl_packages VORHEL_SDL_LICENCES)
  string(APPEND VORHEL_INSTALLER_LICENCES "  File \"/oname=${licence_0}.txt\" \"${licence_1}\"\n")
  string(APPEND VORHEL_UNINSTALLER_LICENCES "  Delete \"$INSTDIR\\licences\\${licence_0}.txt\"\n")
endforeach()
string(STRIP "${VORHEL_INSTALLER_LICENCES}" VORHEL_INSTALLER_LICENCES)
string(STRIP "${VORHEL_UNINSTALLER_LICENCES}" VORHEL_UNINSTALLER_LICENCES)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows_installer.nsi.in ${VORHEL_INSTALLER_SCRIPT} @ONLY)
if(VORHEL_MAKENSIS)
  add_custom_command(OUTPUT ${VORHEL_INSTALLER_FILE}
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/with-source-date.sh ${PROJECT_SOURCE_DIR}
            ${VORHEL_MAKENSIS} -V2 -WX -INPUTCHARSET UTF8 ${VORHEL_INSTALLER_SCRIPT}
    DEPENDS ${VORHEL_INSTALLER_SCRIPT} vorhel-colour-picker kv2d ${VORHEL_PROGRAM_DIR}/engine.html
            ${VORHEL_SDL_LICENCES} ${VORHEL_ICON_FILE}
    COMMENT "Making the Windows installer"
    VERBATIM)
  add_custom_target(installer DEPENDS ${VORHEL_INSTALLER_FILE})
else()
  message(STATUS "makensis not found (package nsis): no Windows installer")
endif()
