# The Linux window system: SDL2 for the window, the clipboard and the shell,
# SDL_ttf and the shared desktop library for message boxes, Xlib for X errors.
target_link_libraries(vorhel_program PUBLIC linux_desktop SDL2::SDL2 SDL2_ttf::SDL2_ttf PkgConfig::X11
                      ${CMAKE_DL_LIBS})

# The clipboard keeper: a small program of its own beside the executable,
# linked with libX11 alone, which the program starts at its end to go on
# serving what it copied (see app/linux/keeper/keeper.cpp).
set(VORHEL_KEEPER_NAME vorhel-clipboard-keeper)
add_executable(${VORHEL_KEEPER_NAME} ${ROOT}/app/linux/keeper/keeper.cpp ${ROOT}/app/linux/keeper/selection_answer.cpp
               ${ROOT}/linux_desktop/read_write_all.cpp)
target_include_directories(${VORHEL_KEEPER_NAME} PRIVATE ${ROOT})
target_link_libraries(${VORHEL_KEEPER_NAME} PRIVATE PkgConfig::X11)
target_link_options(${VORHEL_KEEPER_NAME} PRIVATE -Wl,--as-needed)
vorhel_own_cxx_runtime(${VORHEL_KEEPER_NAME})
install(TARGETS ${VORHEL_KEEPER_NAME} RUNTIME DESTINATION ${VORHEL_INSTALL_PROGRAM_DIR})
target_compile_definitions(vorhel_program PRIVATE VORHEL_KEEPER_NAME="${VORHEL_KEEPER_NAME}"
                           VORHEL_VERSION="${PROJECT_VERSION}")
set(VORHEL_PLATFORM_EXE_SOURCES "")
# The executable loads SDL2 and SDL2_ttf from its own directory, in the
# build tree as installed (see CMAKE_BUILD_RPATH_USE_ORIGIN).
function(vorhel_platform_executable name)
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
  vorhel_own_cxx_runtime(${name})
  vorhel_hot_layout(${name})
  add_dependencies(${name} ${VORHEL_KEEPER_NAME})
  if(name STREQUAL "vorhel-colour-picker")
    install(TARGETS ${name} RUNTIME DESTINATION ${VORHEL_INSTALL_PROGRAM_DIR})
  endif()
endfunction()

# Installing: the program directory, the link in bin/, the desktop's files.
include(${CMAKE_CURRENT_LIST_DIR}/install/install.cmake)
