# The Linux window system: SDL2 for the window, the clipboard and the shell,
# SDL_ttf and the shared desktop library for message boxes, Xlib for the
# clipboard keeper.
target_link_libraries(vorhel_program PUBLIC linux_desktop SDL2::SDL2 SDL2_ttf::SDL2_ttf PkgConfig::X11 ${CMAKE_DL_LIBS})
set(VORHEL_PLATFORM_EXE_SOURCES "")
# Installed, the executable loads SDL2 and SDL2_ttf from its own directory
# (install(TARGETS) puts that run-time path in place of the build tree's).
function(vorhel_platform_executable name)
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
  if(name STREQUAL "vorhel-colour-picker")
    install(TARGETS ${name} RUNTIME DESTINATION ${VORHEL_INSTALL_PROGRAM_DIR})
  endif()
endfunction()

# Installing: the program directory, the link in bin/, the desktop's files.
include(${CMAKE_CURRENT_LIST_DIR}/install/install.cmake)
