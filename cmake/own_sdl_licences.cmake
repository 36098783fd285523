# The versions of our SDL2, SDL2_ttf and FreeType that were built
# (VORHEL_SDL_VERSION_<package>), their patched source trees
# (VORHEL_SDL_SOURCE_<package>: the fuzz targets build from them), and their
# licence files
# (VORHEL_SDL_LICENCES, in the order of vorhel_sdl_packages), which the
# packages carry. FreeType's is docs/FTL.TXT, the one we take of its two; it
# asks that what is distributed cites it.

set(vorhel_sdl_licence_libsdl2 LICENSE.txt)
set(vorhel_sdl_licence_libsdl2-ttf LICENSE.txt)
set(vorhel_sdl_licence_freetype docs/FTL.TXT)
set(VORHEL_SDL_LICENCES "")
foreach(vorhel_sdl_package IN LISTS vorhel_sdl_packages)
  file(STRINGS "${VORHEL_SDL_ROOT}/sources/${vorhel_sdl_package}/unpacked" vorhel_sdl_tree)
  list(GET vorhel_sdl_tree 0 vorhel_sdl_built)
  string(REGEX REPLACE "^[^ ]+ ([^ ]+).*" "\\1" VORHEL_SDL_VERSION_${vorhel_sdl_package} "${vorhel_sdl_built}")
  list(GET vorhel_sdl_tree 1 vorhel_sdl_tree)
  set(VORHEL_SDL_SOURCE_${vorhel_sdl_package} "${VORHEL_SDL_ROOT}/sources/${vorhel_sdl_package}/${vorhel_sdl_tree}")
  list(APPEND VORHEL_SDL_LICENCES
    "${VORHEL_SDL_ROOT}/sources/${vorhel_sdl_package}/${vorhel_sdl_tree}/${vorhel_sdl_licence_${vorhel_sdl_package}}")
endforeach()
