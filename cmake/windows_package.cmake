# The Windows package: a zip of the program directory for Windows users, made
# from the windows build tree by
#
#   cmake --build --preset windows --target package
#
# (build/windows/vorhel-colour-picker-<version>-windows-i686.zip). It holds
# one folder with the executable, our engine and the engine page, as the
# build left them in build/windows/bin/, and the licences of the libraries
# linked into the engine. The test build of the program stays out.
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
include(CPack)
