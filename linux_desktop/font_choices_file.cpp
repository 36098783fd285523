/*
 * Reads and writes the text of the remembered font choices: a header line, then version, variable,
 * stamp and choice lines, closed by an "end" line. Parse refuses the whole text on any unknown or
 * malformed line, a last line without its newline, bytes after "end", or no stamps at all. It also
 * requires each choice's font path to be stamped as a regular file. Format writes the lines in the
 * order Parse reads them.
 */
#include "linux_desktop/font_choices_file.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>

namespace linux_desktop::font_choices_file {

namespace {

constexpr char kHeader[] = "vorhel font choices 3";

} // namespace

// The state counts only when it starts with "f:", the kind prefix StateOf writes; rfind from
// position 0 tests just the start.
bool IsRegularFileState(const std::string &state) { return state.rfind("f:", 0) == 0; }

std::optional<Record> Parse(std::string_view text) {
  Record record;
  bool whole = false;
  int number = 0;
  while (!text.empty()) {
    size_t newline = text.find('\n');
    if (newline == std::string_view::npos) {
      // A text cut off mid-line leaves whole false, so it gives no record.
      break; // cut short
    }
    std::string line(text.substr(0, newline));
    text.remove_prefix(newline + 1);
    ++number;
    if (number == 1) {
      if (line != kHeader) break;
      continue;
    }
    size_t space = line.find(' ');
    std::string kind = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (kind == "version") {
      record.version = rest;
    } else if (kind == "variable") {
      record.variables.push_back(rest);
    } else if (kind == "stamp") {
      // stamp STATE PATH
      size_t at = rest.find(' ');
      if (at == std::string::npos) break;
      // A state holds no space (such as "f:1.2:30"), so the first space ends it and the path may
      // contain spaces: "f:1.2:30 /a b" gives path "/a b".
      record.stamps.emplace_back(rest.substr(at + 1), rest.substr(0, at));
    } else if (kind == "choice") {
      // choice FACE-HEX INDEX HAS-CJK PATH
      Choice choice;
      size_t a = rest.find(' ');
      size_t b = a == std::string::npos ? a : rest.find(' ', a + 1);
      size_t c = b == std::string::npos ? b : rest.find(' ', b + 1);
      // Three spaces must separate face, index and flag; whatever follows the third is the path,
      // spaces included.
      if (c == std::string::npos) break;
      choice.face_hex = rest.substr(0, a);
      // The face's index within its file: named instances of variable fonts
      // count in the upper bits, so any int fontconfig gives is one.
      errno = 0;
      char *end = nullptr;
      long index = strtol(rest.c_str() + a + 1, &end, 10);
      // The digits must reach exactly to the second space, so an index such as "12x" is refused.
      if (end != rest.c_str() + b || errno != 0 || index < 0 || index > INT_MAX) break;
      choice.font.index = static_cast<int>(index);
      std::string has_cjk = rest.substr(b + 1, c - b - 1);
      if (has_cjk != "0" && has_cjk != "1") break;
      choice.font.has_cjk = has_cjk == "1";
      choice.font.path = rest.substr(c + 1);
      if (choice.font.path.empty() || choice.font.path[0] != '/') break;
      record.choices.push_back(std::move(choice));
    } else if (kind == "end") {
      // "end" counts only as the very last line; any bytes after it make the text unsound.
      whole = text.empty();
      break;
    } else {
      break;
    }
  }
  if (!whole || record.stamps.empty()) {
    return std::nullopt;
  }
  for (const Choice &choice : record.choices) {
    bool stamped = false;
    for (const auto &[path, state] : record.stamps) {
      stamped = stamped || (path == choice.font.path && IsRegularFileState(state));
    }
    if (!stamped) {
      return std::nullopt;
    }
  }
  return record;
}

std::string Format(const Record &record) {
  // Nothing is checked here; a field holding a newline would split its line, which is why Write
  // parses this text back before writing it.
  std::string text = std::string(kHeader) + "\nversion " + record.version + "\n";
  for (const std::string &variable : record.variables) {
    text += "variable " + variable + "\n";
  }
  for (const auto &[path, state] : record.stamps) {
    text += "stamp " + state + " " + path + "\n";
  }
  for (const Choice &choice : record.choices) {
    text += "choice " + choice.face_hex + " " + std::to_string(choice.font.index) + " " +
            (choice.font.has_cjk ? "1" : "0") + " " + choice.font.path + "\n";
  }
  return text + "end\n";
}

} // namespace linux_desktop::font_choices_file
