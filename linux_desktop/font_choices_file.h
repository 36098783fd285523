// The file of remembered font choices (see font_choices.h): its text, read
// and written. Whatever a file holds is read as untrusted bytes: a text
// that is not whole and sound is no record at all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "linux_desktop/cjk_font.h"

namespace linux_desktop::font_choices_file {

// The file is a few kilobytes; a file larger than this is not ours.
inline constexpr size_t kMostBytes = 1 << 20;

struct Choice {
  std::string face_hex;
  FontFace font;
};

struct Record {
  std::string version;
  std::vector<std::string> variables; // "NAME=value", in the order of the variables fontconfig reads
  std::vector<std::pair<std::string, std::string>> stamps; // path, state
  std::vector<Choice> choices;
};

// True for a stamp's state that says "a regular file".
bool IsRegularFileState(const std::string &state);

// The record a file's text holds, if the text is whole and sound. A choice
// counts only when its font file is itself stamped, as a regular file: a
// remembered path is opened by whoever asks for the font.
std::optional<Record> Parse(std::string_view text);

// The text of a record, as Parse reads it back.
std::string Format(const Record &record);

} // namespace linux_desktop::font_choices_file
