/*
 * Loads fontconfig at run time with dlopen and fills one static table of function pointers from
 * the X-macro list. The table is handed out only when every symbol resolved and the loader reports
 * an absolute file for the library. Fontconfig() runs the load once, so every call gets that same
 * table or null.
 */
#include "linux_desktop/fontconfig_library.h"

#include <dlfcn.h>
#include <link.h>

namespace linux_desktop {

namespace {

// The soname of the library the headers describe.
constexpr char kLibrary[] = "libfontconfig.so.1";

FontconfigFunctions *Load(void) {
  void *library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    return nullptr;
  }
  static FontconfigFunctions functions;
  bool whole = true;
#define VORHEL_FONTCONFIG_LOOK_UP(name)                                                                                \
  functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(library, #name));                                  \
  whole = whole && functions.name != nullptr;
  VORHEL_FONTCONFIG_FUNCTIONS(VORHEL_FONTCONFIG_LOOK_UP)
#undef VORHEL_FONTCONFIG_LOOK_UP
  link_map *map = nullptr;
  // The link map names the file the loader actually opened; a name that is not absolute is
  // refused, because the cache stamps the library by that path.
  if (!whole || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr ||
      map->l_name[0] != '/') {
    dlclose(library);
    return nullptr;
  }
  // Kept loaded until the process ends: fontconfig's own state lives in it.
  functions.file = map->l_name;
  return &functions;
}

} // namespace

const FontconfigFunctions *Fontconfig(void) {
  // A function-local static runs Load once, even across threads; a failed load is not retried.
  static const FontconfigFunctions *functions = Load();
  return functions;
}

} // namespace linux_desktop
