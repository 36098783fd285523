# Our engine on Linux: fontconfig and Xlib through the desktop library it
# shares with the program's window system. It links the same shared libSDL2
# as the program, so the window ID the program hands over names the same
# window here.
target_link_libraries(kv2d_core PUBLIC linux_desktop)

set_target_properties(kv2d PROPERTIES
  SUFFIX ".so"
  INSTALL_RPATH "$ORIGIN")

# Installed into the program directory, beside the executable.
install(TARGETS kv2d LIBRARY DESTINATION ${VORHEL_INSTALL_PROGRAM_DIR})

# Assistive technology: a module of its own beside the engine library, which
# the engine loads only when the desktop runs an accessibility bus
# (linux/accessibility.cpp); the module loads libdbus in turn, so only its
# headers are needed here.
set(KV2D_ACCESSIBILITY_NAME "${VORHEL_ENGINE_NAME} accessibility")
find_package(Threads REQUIRED)
pkg_check_modules(DBUS REQUIRED dbus-1)
target_compile_definitions(kv2d_core PRIVATE "KV2D_ACCESSIBILITY_MODULE=\"${KV2D_ACCESSIBILITY_NAME}.so\"")
target_link_libraries(kv2d_core PUBLIC ${CMAKE_DL_LIBS})

add_library(kv2d_accessibility MODULE ${CMAKE_CURRENT_SOURCE_DIR}/linux/accessibility/server.cpp)
target_include_directories(kv2d_accessibility PRIVATE ${PROJECT_SOURCE_DIR} ${DBUS_INCLUDE_DIRS})
target_link_libraries(kv2d_accessibility PRIVATE linux_desktop SDL2::SDL2 Threads::Threads ${CMAKE_DL_LIBS})
# Its one export: the entry the engine looks up.
vorhel_export_only(kv2d_accessibility NAMES kv2d_accessibility_start)
set_target_properties(kv2d_accessibility PROPERTIES
  OUTPUT_NAME ${KV2D_ACCESSIBILITY_NAME}
  PREFIX ""
  SUFFIX ".so"
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${VORHEL_PROGRAM_DIR}
  INSTALL_RPATH "$ORIGIN")
add_dependencies(kv2d kv2d_accessibility)
install(TARGETS kv2d_accessibility LIBRARY DESTINATION ${VORHEL_INSTALL_PROGRAM_DIR})
