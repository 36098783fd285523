# Our engine on Windows: "Kelvaran 2D NOC.dll", 32-bit, stdcall. SDL2,
# SDL2_ttf and FreeType come in as static libraries, and so does the C++
# run-time (cmake/mingw-i686.cmake), so the DLL imports only the system's own
# libraries.
target_link_libraries(kv2d_core PUBLIC gdi32 user32)

# Only the entry points leave the library, by their undecorated names: a .def
# file made from the list names each with its stdcall decoration
# (name@bytes), and --kill-at strips the decoration from the exported name.
set(entry_lines "")
foreach(name bytes IN ZIP_LISTS KV2D_ENTRY_NAMES KV2D_ENTRY_ARGUMENT_BYTES)
  string(APPEND entry_lines "  ${name}@${bytes}\n")
endforeach()
set(KV2D_EXPORT_DEF ${CMAKE_CURRENT_BINARY_DIR}/exports.def)
file(CONFIGURE OUTPUT ${KV2D_EXPORT_DEF} CONTENT "LIBRARY \"Kelvaran 2D NOC.dll\"\nEXPORTS\n${entry_lines}")

target_sources(kv2d PRIVATE ${KV2D_EXPORT_DEF})
target_link_options(kv2d PRIVATE -Wl,--kill-at -Wl,--no-undefined)
set_target_properties(kv2d PROPERTIES
  SUFFIX ".dll"
  LINK_DEPENDS ${KV2D_EXPORT_DEF})
