# Our engine on Windows: the engine's DLL, 32-bit, stdcall. SDL2,
# SDL2_ttf and FreeType come in as static libraries, and so does the C++
# run-time (cmake/mingw-i686.cmake), so the DLL imports only the system's own
# libraries.
target_link_libraries(kv2d_core PUBLIC gdi32 user32)

# Assistive technology (Microsoft Active Accessibility): the service's
# pieces, one job each (see windows/accessibility.cpp).
file(GLOB KV2D_WINDOWS_ACCESSIBILITY_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/accessibility/*.cpp)
target_sources(kv2d_core PRIVATE ${KV2D_WINDOWS_ACCESSIBILITY_SOURCES})

set_target_properties(kv2d PROPERTIES
  SUFFIX ".dll")
vorhel_version_resource(kv2d DESCRIPTION "${VORHEL_ENGINE_NAME}, the 2D engine of the ${VORHEL_PRODUCT_NAME}"
                        FILE_NAME "${VORHEL_ENGINE_NAME}.dll")
