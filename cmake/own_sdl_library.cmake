# The targets SDL2::SDL2 and SDL2_ttf::SDL2_ttf that the program, the engine
# and its accessibility module link, from the prefix own_sdl_sources.cmake
# built: on Windows its static libraries, on Linux the one shared library of
# ours that holds all three (libvorhel-sdl.so.0); and vorhel_install_sdl.
# The Linux library is built into the program directory, where the program,
# the engine and its accessibility module find it through $ORIGIN, in the
# build tree as installed.

if(WIN32)
  # Cross-compiling, the prefix is searched as one of the compiler's roots
  # while the packages are found, so that SDL2_ttf finds the FreeType beside
  # it.
  set(vorhel_sdl_find_root "${CMAKE_FIND_ROOT_PATH}")
  list(APPEND CMAKE_FIND_ROOT_PATH "${vorhel_sdl_prefix}")
  find_package(SDL2 CONFIG REQUIRED PATHS "${vorhel_sdl_prefix}" NO_DEFAULT_PATH)
  find_package(SDL2_ttf CONFIG REQUIRED PATHS "${vorhel_sdl_prefix}" NO_DEFAULT_PATH)
  set(CMAKE_FIND_ROOT_PATH "${vorhel_sdl_find_root}")
  # The static SDL2_ttf names neither SDL2 nor, by this name, itself.
  add_library(SDL2_ttf::SDL2_ttf INTERFACE IMPORTED)
  target_link_libraries(SDL2_ttf::SDL2_ttf INTERFACE SDL2_ttf::SDL2_ttf-static SDL2::SDL2)
  return()
endif()

# Linux: the one shared library, libvorhel-sdl.so.0, that the program, the
# engine and the accessibility module link in place of SDL2 and SDL2_ttf.
# SDL2 whole (every function of its API, which the library exports), SDL2_ttf
# whole, and of FreeType what SDL2_ttf calls; the linker then leaves out
# every section that no exported function reaches. It exports the API of
# SDL2 and SDL2_ttf and nothing else (FreeType's functions stay inside), and
# binds its own calls inside itself.
#
# Its name is ours, not SDL's: it is not the library that SDL's soname
# promises (no audio, no joysticks, no renderers, and SDL2_ttf inside it), so
# no other program may be given it for SDL, nor the picker SDL's for it; it
# lives in the program directory, found through $ORIGIN, never in the
# dynamic loader's cache. Its soname's number rises when what it exports
# changes incompatibly.
#
# SDL2::SDL2 and SDL2_ttf::SDL2_ttf are made before SDL's packages are read,
# so that their own SDL2::SDL2 (the static library itself) is not made; both
# give the headers and this library. FreeType is found where it was built.
add_library(SDL2::SDL2 INTERFACE IMPORTED)
add_library(SDL2_ttf::SDL2_ttf INTERFACE IMPORTED)
set(FREETYPE_INCLUDE_DIR_ft2build "${vorhel_sdl_prefix}/include/freetype2")
set(FREETYPE_INCLUDE_DIR_freetype2 "${vorhel_sdl_prefix}/include/freetype2")
set(FREETYPE_LIBRARY_RELEASE "${vorhel_sdl_prefix}/lib/libfreetype.a")
find_package(SDL2 CONFIG REQUIRED PATHS "${vorhel_sdl_prefix}" NO_DEFAULT_PATH)
find_package(SDL2_ttf CONFIG REQUIRED PATHS "${vorhel_sdl_prefix}" NO_DEFAULT_PATH)

set(vorhel_sdl_exports "${CMAKE_BINARY_DIR}/vorhel-sdl.map")
file(CONFIGURE OUTPUT "${vorhel_sdl_exports}"
  CONTENT "{\n  global:\n    SDL_*;\n    TTF_*;\n  local:\n    *;\n};\n")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/vorhel-sdl.c" CONTENT "/* SDL2, SDL2_ttf and FreeType in one library: all from their archives. */\ntypedef int vorhel_sdl_archives_only;\n")
add_library(vorhel_sdl SHARED "${CMAKE_BINARY_DIR}/vorhel-sdl.c")
target_link_libraries(vorhel_sdl PRIVATE
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,SDL2::SDL2-static,SDL2_ttf::SDL2_ttf-static>")
# Linked with Debian's hardening flags in every build type, as its archives
# are compiled with them.
target_link_options(vorhel_sdl PRIVATE -Wl,--gc-sections -Wl,-Bsymbolic -Wl,--no-undefined
  "-Wl,--version-script=${vorhel_sdl_exports}" ${VORHEL_HARDENING_LINK_FLAGS})
# The functions a session of the picker runs laid out together
# (vorhel_hot_layout, cmake/own_runtime.cmake); and the relative relocations
# (FreeType's and SDL's tables of functions) packed, so that the dynamic
# loader reads a small table of them rather than one entry each
# (bench/README.md, Tried).
vorhel_hot_layout(vorhel_sdl)
target_link_options(vorhel_sdl PRIVATE -Wl,-z,pack-relative-relocs)
set_target_properties(vorhel_sdl PROPERTIES
  OUTPUT_NAME vorhel-sdl
  SOVERSION 0
  LINK_DEPENDS "${vorhel_sdl_exports}")
foreach(vorhel_sdl_target IN ITEMS SDL2::SDL2 SDL2_ttf::SDL2_ttf)
  set_target_properties(${vorhel_sdl_target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${vorhel_sdl_prefix}/include;${vorhel_sdl_prefix}/include/SDL2"
    INTERFACE_LINK_LIBRARIES vorhel_sdl)
endforeach()

# Installed into a directory (the program directory) under its soname, the
# name the dynamic loader looks for, and stripped by an install that strips
# (cmake --install --strip, and the Debian package).
function(vorhel_install_sdl destination)
  install(TARGETS vorhel_sdl LIBRARY DESTINATION "${destination}" NAMELINK_SKIP)
endfunction()
