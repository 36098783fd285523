// The fonts chosen for face names, remembered between runs, so that a start
// needs no fontconfig (whose start reads its whole configuration: about as
// long as the rest of the engine's start together), and does not even load it.
//
// Kept in $XDG_CACHE_HOME/vorhel-colour-picker/font-choices (or under
// ~/.cache) with the state of every file and directory fontconfig's answer
// depends on; a remembered choice counts only while none of them has
// changed (the fontconfig library's file and the dynamic loader's cache
// among them), with the same FONTCONFIG_* variables and LD_LIBRARY_PATH, and
// only when its font file is itself stamped as a regular file. Only a regular
// file of at most a megabyte is read as the cache (whatever else stands in
// its place is neither waited on nor read), and nothing is written that
// would not be read back. For one thread.
#pragma once

#include <optional>
#include <string_view>

#include "linux_desktop/cjk_font.h"

namespace linux_desktop {

// True when choices remembered by an earlier run still hold.
bool FontChoicesRemembered(void);

// The font remembered for the face, if any still holds.
std::optional<FontFace> RememberedFontChoice(std::string_view face);

// Remembers fontconfig's answer for the face; fontconfig must have been
// started. Failing to write the cache costs only the next start's time.
void RememberFontChoice(std::string_view face, const FontFace &font);

} // namespace linux_desktop
