# Our engine on Windows: the engine's DLL, 32-bit, stdcall. SDL2,
# SDL2_ttf and FreeType come in as static libraries, and so does the C++
# run-time (cmake/mingw-i686.cmake), so the DLL imports only the system's own
# libraries.
target_link_libraries(kv2d_core PUBLIC gdi32 user32)

set_target_properties(kv2d PROPERTIES
  SUFFIX ".dll")
