# Our engine on Linux: fontconfig (loaded when needed) and Xlib through the
# desktop library it shares with the program's window system. It links the
# same shared library of SDL2 and SDL2_ttf as the program (libvorhel-sdl.so.0
# of cmake/own_sdl.cmake, or the system's SDL2), so the window ID the program
# hands over names the same window here.
target_link_libraries(kv2d_core PUBLIC linux_desktop)
vorhel_own_cxx_runtime(kv2d)
vorhel_hot_layout(kv2d)

set_target_properties(kv2d PROPERTIES
  SUFFIX ".so"
  INSTALL_RPATH "$ORIGIN"
  BUILD_WITH_INSTALL_RPATH ON)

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

# The engine checks the address the X root window announces as the server
# does the launcher's.
target_sources(kv2d_core PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/linux/accessibility/bus_address.cpp)

# The server's pieces, one job each; a library of their own so that tests
# drive them in-process without a bus.
include(${CMAKE_CURRENT_SOURCE_DIR}/linux/accessibility/parts.cmake)
list(TRANSFORM VORHEL_ACCESSIBILITY_PARTS PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE parts)
add_library(kv2d_accessibility_parts STATIC ${parts})
target_include_directories(kv2d_accessibility_parts PUBLIC ${PROJECT_SOURCE_DIR} ${DBUS_INCLUDE_DIRS})
target_link_libraries(kv2d_accessibility_parts PUBLIC linux_desktop SDL2::SDL2 Threads::Threads ${CMAKE_DL_LIBS})
set_target_properties(kv2d_accessibility_parts PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

add_library(kv2d_accessibility MODULE ${CMAKE_CURRENT_SOURCE_DIR}/linux/accessibility/module.cpp)
target_link_libraries(kv2d_accessibility PRIVATE kv2d_accessibility_parts)
# Its one export: the entry the engine looks up.
vorhel_export_only(kv2d_accessibility NAMES kv2d_accessibility_start)
vorhel_own_cxx_runtime(kv2d_accessibility)
set_target_properties(kv2d_accessibility PROPERTIES
  OUTPUT_NAME ${KV2D_ACCESSIBILITY_NAME}
  PREFIX ""
  SUFFIX ".so"
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${VORHEL_PROGRAM_DIR}
  INSTALL_RPATH "$ORIGIN"
  BUILD_WITH_INSTALL_RPATH ON)
add_dependencies(kv2d kv2d_accessibility)
install(TARGETS kv2d_accessibility LIBRARY DESTINATION ${VORHEL_INSTALL_PROGRAM_DIR})
