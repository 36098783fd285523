// Asks for the Chinese font for a face name, as the engine and the boxes do,
// and says how the answer came:
//
//   font_choice_probe FACE
//     remembered-before <0|1>   whether an earlier run's choices still held
//     remembered <0|1>          whether this answer is one of them
//     fontconfig-loaded <0|1>   whether the fontconfig library was loaded
//     fontconfig-started <0|1>  whether fontconfig read its font caches
//     font <has-cjk> <index> <path>
//
//   font_choice_probe --remember FACE INDEX PATH
//     remembers PATH (a Chinese font) and face INDEX for FACE, as if
//     fontconfig had answered so
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "linux_desktop/cjk_font.h"
#include "linux_desktop/font_choices.h"
#include "linux_desktop/fontconfig_library.h"

namespace {

// Whether a mapping of the process has the text in its line of
// /proc/self/maps: fontconfig maps the cache file of every font directory
// when it starts (".cache-"), and the library itself once it is loaded.
bool Mapped(const char *text) {
  FILE *maps = fopen("/proc/self/maps", "re");
  if (maps == nullptr) {
    return false;
  }
  char line[4096];
  bool found = false;
  while (fgets(line, sizeof line, maps) != nullptr) {
    if (strstr(line, text) != nullptr) {
      found = true;
    }
  }
  fclose(maps);
  return found;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 5 && strcmp(argv[1], "--remember") == 0) {
    const linux_desktop::FontconfigFunctions *fc = linux_desktop::Fontconfig();
    if (fc == nullptr || !fc->FcInit()) {
      return 1;
    }
    linux_desktop::FontFace font;
    font.path = argv[4];
    font.index = atoi(argv[3]);
    font.has_cjk = true;
    linux_desktop::RememberFontChoice(argv[2], font);
    return 0;
  }
  if (argc != 2) {
    fprintf(stderr, "usage: %s FACE | --remember FACE INDEX PATH\n", argv[0]);
    return 2;
  }
  bool before = linux_desktop::FontChoicesRemembered();
  linux_desktop::FontFace font = linux_desktop::FindCjkFont(argv[1]);
  printf("remembered-before %d\nremembered %d\nfontconfig-loaded %d\nfontconfig-started %d\nfont %d %d %s\n",
         before ? 1 : 0, font.remembered ? 1 : 0, Mapped("libfontconfig") ? 1 : 0, Mapped(".cache-") ? 1 : 0,
         font.has_cjk ? 1 : 0, font.index, font.path.c_str());
  return 0;
}
