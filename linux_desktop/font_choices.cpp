#include "linux_desktop/font_choices.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "linux_desktop/font_choices_file.h"
#include "linux_desktop/fontconfig_library.h"
#include "linux_desktop/read_write_all.h"
#include "linux_desktop/regular_file.h"

namespace linux_desktop {

namespace {

using font_choices_file::Choice;
using font_choices_file::Format;
using font_choices_file::IsRegularFileState;
using font_choices_file::kMostBytes;
using font_choices_file::Parse;
using font_choices_file::Record;

// The variables that send fontconfig to other configuration, or the dynamic
// loader to another fontconfig.
constexpr const char *kVariables[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "LD_LIBRARY_PATH"};

// Where the dynamic loader looks a library up: a fontconfig installed
// elsewhere (and made known to it) changes this file.
constexpr char kLoaderCache[] = "/etc/ld.so.cache";

std::string Hex(std::string_view text) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : text) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex.empty() ? "-" : hex;
}

std::string CacheFile() {
  const char *cache = getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') {
    return std::string(cache) + "/vorhel-colour-picker/font-choices";
  }
  const char *home = getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::string(home) + "/.cache/vorhel-colour-picker/font-choices";
  }
  return "";
}

// A file's or directory's state as far as a change to it matters: its kind
// (f a regular file, d a directory, o anything else), time of change and
// size; "-" when it is not there.
std::string StateOf(const std::string &path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return "-";
  }
  const char *kind = S_ISREG(info.st_mode) ? "f:" : S_ISDIR(info.st_mode) ? "d:" : "o:";
  return kind + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + ":" +
         std::to_string(info.st_size);
}

std::vector<std::string> CurrentVariables() {
  std::vector<std::string> variables;
  for (const char *name : kVariables) {
    const char *value = getenv(name);
    variables.push_back(std::string(name) + "=" + (value != nullptr ? value : ""));
  }
  return variables;
}

// The fontconfig that answers: its version and the file it was loaded from.
// Only known once it is loaded, so a later start does not compare it: the
// file is among the stamps, and a fontconfig updated or installed elsewhere
// changes a stamp. A record that names no such file (written by an older
// picker) is not trusted.
std::string CurrentVersion(const FontconfigFunctions &fc) { return std::to_string(fc.FcGetVersion()) + " " + fc.file; }

std::string LibraryFileOf(const std::string &version) {
  size_t space = version.find(' ');
  return space == std::string::npos ? "" : version.substr(space + 1);
}

bool HoldsNewline(const std::string &text) { return text.find('\n') != std::string::npos; }

// The file's text, if it is a regular file of a sound size. Whatever else
// takes its place (a FIFO, a device, a link to one) is not waited on or
// read: the open does not block, and only a regular file is read.
std::optional<std::string> ReadFile(const std::string &file) {
  int64_t size = 0;
  int fd = OpenRegularFile(file.c_str(), &size);
  if (fd < 0) {
    return std::nullopt;
  }
  std::string text;
  bool sound = static_cast<uint64_t>(size) <= kMostBytes;
  if (sound) {
    text.resize(static_cast<size_t>(size) + 1); // one more byte shows a file that grew meanwhile
    size_t done = 0;
    sound = ReadAll(fd, text.data(), text.size(), &done) && done <= static_cast<size_t>(size);
    text.resize(done);
  }
  close(fd);
  if (!sound) {
    return std::nullopt;
  }
  return text;
}

std::optional<Record> Read(const std::string &file) {
  std::optional<std::string> text = ReadFile(file);
  return text ? Parse(*text) : std::nullopt;
}

// Whether fontconfig would still answer as it did: same library, same
// variables, and not one of the files and directories it read has changed.
bool StillHolds(const Record &record) {
  if (record.variables != CurrentVariables()) {
    return false;
  }
  std::string library = LibraryFileOf(record.version);
  bool library_stamped = false;
  bool loader_cache_stamped = false;
  for (const auto &[path, state] : record.stamps) {
    library_stamped = library_stamped || (path == library && IsRegularFileState(state));
    loader_cache_stamped = loader_cache_stamped || path == kLoaderCache;
  }
  if (library.empty() || library[0] != '/' || !library_stamped || !loader_cache_stamped) {
    return false;
  }
  for (const auto &[path, state] : record.stamps) {
    if (StateOf(path) != state) {
      return false;
    }
  }
  return true;
}

void AddStrings(const FontconfigFunctions &fc, FcStrList *list, std::set<std::string> *paths) {
  if (list == nullptr) return;
  while (FcChar8 *path = fc.FcStrListNext(list)) {
    paths->insert(reinterpret_cast<const char *>(path));
  }
  fc.FcStrListDone(list);
}

std::string Parent(const std::string &path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// Everything fontconfig's answer depends on: the configuration files it read
// and their directories (a file added there counts), the font directories
// and their caches, and the places where a user's configuration and fonts
// would be even while there are none; and the library itself, with the
// dynamic loader's cache that led to it.
std::set<std::string> WatchedPaths(const FontconfigFunctions &fc, const std::vector<Choice> &choices) {
  std::set<std::string> paths;
  AddStrings(fc, fc.FcConfigGetConfigFiles(nullptr), &paths);
  std::set<std::string> parents;
  for (const std::string &path : paths) {
    parents.insert(Parent(path));
  }
  paths.insert(parents.begin(), parents.end());
  // Not their directories: those change whenever any library is installed.
  paths.insert(fc.file);
  paths.insert(kLoaderCache);
  AddStrings(fc, fc.FcConfigGetFontDirs(nullptr), &paths);
  AddStrings(fc, fc.FcConfigGetCacheDirs(nullptr), &paths);
  const char *home = getenv("HOME");
  const char *config = getenv("XDG_CONFIG_HOME");
  const char *data = getenv("XDG_DATA_HOME");
  std::string home_dir = home != nullptr && home[0] == '/' ? home : "";
  std::string config_dir = config != nullptr && config[0] == '/' ? config
                           : home_dir.empty()                    ? ""
                                                                 : home_dir + "/.config";
  std::string data_dir = data != nullptr && data[0] == '/' ? data : home_dir.empty() ? "" : home_dir + "/.local/share";
  for (const std::string &path : {config_dir + "/fontconfig", config_dir + "/fontconfig/fonts.conf",
                                  config_dir + "/fontconfig/conf.d", data_dir + "/fonts"}) {
    if (path[0] == '/') paths.insert(path);
  }
  if (!home_dir.empty()) {
    for (const char *name : {"/.fonts.conf", "/.fonts.conf.d", "/.fonts"}) {
      paths.insert(home_dir + name);
    }
  }
  for (const Choice &choice : choices) {
    paths.insert(choice.font.path);
  }
  return paths;
}

// The cache is read once a process; what this process learns is added.
struct Memory {
  bool loaded = false;
  std::optional<Record> record; // only while it still holds
};

Memory &TheMemory() {
  static Memory memory;
  if (!memory.loaded) {
    memory.loaded = true;
    std::string file = CacheFile();
    if (!file.empty()) {
      memory.record = Read(file);
      if (memory.record && !StillHolds(*memory.record)) {
        memory.record.reset();
      }
    }
  }
  return memory;
}

bool MakeDirectories(const std::string &path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return false;
    }
    if (slash == std::string::npos) {
      return true;
    }
  }
}

// Writes the record unless the reader would refuse what is written.
bool Write(const std::string &file, const Record &record) {
  std::string text = Format(record);
  if (text.size() > kMostBytes || !Parse(text)) {
    return false;
  }
  std::string directory = Parent(file);
  if (!MakeDirectories(directory)) {
    return false;
  }
  // Another process may write at the same time: each writes a file of its
  // own and renames it into place, so a reader sees one whole file or another.
  // A file of the same name left behind by a process that ended is replaced.
  std::string temporary = file + "." + std::to_string(getpid()) + ".new";
  unlink(temporary.c_str());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  bool written = WriteAll(fd, text.data(), text.size());
  if (close(fd) != 0 || !written || rename(temporary.c_str(), file.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

} // namespace

bool FontChoicesRemembered(void) { return TheMemory().record.has_value(); }

std::optional<FontFace> RememberedFontChoice(std::string_view face) {
  Memory &memory = TheMemory();
  if (!memory.record) {
    return std::nullopt;
  }
  std::string hex = Hex(face);
  for (const Choice &choice : memory.record->choices) {
    if (choice.face_hex == hex) {
      FontFace font = choice.font;
      font.remembered = true;
      return font;
    }
  }
  return std::nullopt;
}

void RememberFontChoice(std::string_view face, const FontFace &font) {
  // Only a regular file is remembered: the reader trusts nothing else.
  if (font.path.empty() || font.path[0] != '/' || HoldsNewline(font.path) || !IsRegularFileState(StateOf(font.path))) {
    return;
  }
  std::string file = CacheFile();
  const FontconfigFunctions *fc = Fontconfig();
  if (file.empty() || fc == nullptr) {
    return;
  }
  Memory &memory = TheMemory();
  std::vector<Choice> choices;
  std::string hex = Hex(face);
  if (memory.record) {
    for (const Choice &choice : memory.record->choices) {
      if (choice.face_hex != hex) choices.push_back(choice);
    }
  }
  Choice added{hex, font};
  added.font.remembered = false;
  choices.push_back(added);

  Record record;
  record.version = CurrentVersion(*fc);
  record.variables = CurrentVariables();
  for (const std::string &path : WatchedPaths(*fc, choices)) {
    if (HoldsNewline(path)) {
      return; // a name the file cannot hold: nothing is remembered
    }
    record.stamps.emplace_back(path, StateOf(path));
  }
  record.choices = std::move(choices);
  if (Write(file, record)) {
    memory.record = std::move(record);
  }
}

} // namespace linux_desktop
