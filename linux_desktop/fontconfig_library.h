// fontconfig, loaded the first time a font must be looked for. A start that
// finds its font choice remembered (font_choices.h) never loads it: neither
// its code nor the XML parser it brings comes into the process.
//
// Only the functions below are used; each is called through the table that
// Fontconfig() gives, as fontconfig.h declares it.
#pragma once

#include <fontconfig/fontconfig.h>

namespace linux_desktop {

#define VORHEL_FONTCONFIG_FUNCTIONS(X)                                                                                 \
  X(FcInit)                                                                                                            \
  X(FcGetVersion)                                                                                                      \
  X(FcPatternCreate)                                                                                                   \
  X(FcPatternDestroy)                                                                                                  \
  X(FcPatternAddString)                                                                                                \
  X(FcPatternGetString)                                                                                                \
  X(FcPatternGetInteger)                                                                                               \
  X(FcPatternGetCharSet)                                                                                               \
  X(FcCharSetHasChar)                                                                                                  \
  X(FcConfigSubstitute)                                                                                                \
  X(FcDefaultSubstitute)                                                                                               \
  X(FcFontSort)                                                                                                        \
  X(FcFontSetDestroy)                                                                                                  \
  X(FcConfigGetConfigFiles)                                                                                            \
  X(FcConfigGetFontDirs)                                                                                               \
  X(FcConfigGetCacheDirs)                                                                                              \
  X(FcStrListNext)                                                                                                     \
  X(FcStrListDone)

struct FontconfigFunctions {
#define VORHEL_FONTCONFIG_POINTER(name) decltype(&::name) name;
  VORHEL_FONTCONFIG_FUNCTIONS(VORHEL_FONTCONFIG_POINTER)
#undef VORHEL_FONTCONFIG_POINTER
  // The file the library was loaded from, as the dynamic loader found it.
  const char *file;
};

// The library's functions, loaded once for the whole process (safe from any
// thread); null when it cannot be loaded or lacks one of them, and then no
// font is looked for.
const FontconfigFunctions *Fontconfig(void);

} // namespace linux_desktop
