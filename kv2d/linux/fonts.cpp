// Fonts on Linux: fontconfig finds them (or the choice an earlier run
// remembered), and font files are read with pread().
#include "kv2d/platform_functions.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

#include "linux_desktop/cjk_font.h"
#include "linux_desktop/font_choices.h"
#include "linux_desktop/fontconfig_library.h"
#include "linux_desktop/read_write_all.h"
#include "linux_desktop/regular_file.h"

namespace kv2d::platform {

// fontconfig's start: reading its configuration and the cache of every font
// directory. It needs nothing of the window, and takes about as long as
// getting the window ready to draw on, so the two go on at once. The fonts
// an earlier run chose spare it altogether.
struct FontSystemStart::State {
  std::thread thread;
  bool ok = false;
};

FontSystemStart::FontSystemStart() {
  if (linux_desktop::FontChoicesRemembered()) {
    return;
  }
  state_ = std::make_unique<State>();
  State *state = state_.get();
  auto start = [state] {
    const linux_desktop::FontconfigFunctions *fc = linux_desktop::Fontconfig();
    state->ok = fc != nullptr && fc->FcInit() == FcTrue;
  };
  try {
    state->thread = std::thread(start);
  } catch (const std::system_error &) {
    start(); // no thread to be had: here and now
  }
}

FontSystemStart::~FontSystemStart() { Succeeded(); }

bool FontSystemStart::Succeeded() {
  if (state_ == nullptr) {
    return true;
  }
  if (state_->thread.joinable()) {
    state_->thread.join();
  }
  return state_->ok;
}

FontFile FindFont(std::string_view face) {
  linux_desktop::FontFace found = linux_desktop::FindCjkFont(face);
  return FontFile{found.path, found.index, found.has_cjk, found.remembered};
}

namespace {

// A font file as FreeType reads it: a seek before nearly every small read.
// Through stdio (SDL_RWFromFile) each of those seeks is a system call of its
// own; here a seek only moves a position and a read is one pread().
struct OpenFile {
  int fd;
  Sint64 size;
  Sint64 position;
};

OpenFile *FileOf(SDL_RWops *rw) { return static_cast<OpenFile *>(rw->hidden.unknown.data1); }

Sint64 SDLCALL FontFileSize(SDL_RWops *rw) { return FileOf(rw)->size; }

Sint64 SDLCALL FontFileSeek(SDL_RWops *rw, Sint64 offset, int whence) {
  OpenFile *file = FileOf(rw);
  Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? file->position : file->size;
  if (offset < -base) {
    return SDL_SetError("font file: seek before its start");
  }
  file->position = base + offset;
  return file->position;
}

size_t SDLCALL FontFileRead(SDL_RWops *rw, void *data, size_t size, size_t count) {
  OpenFile *file = FileOf(rw);
  if (size == 0 || count == 0 || count > SIZE_MAX / size) {
    return 0;
  }
  size_t done = 0;
  linux_desktop::ReadAllAt(file->fd, data, size * count, static_cast<off_t>(file->position), &done);
  file->position += static_cast<Sint64>(done);
  return done / size;
}

size_t SDLCALL FontFileWrite(SDL_RWops *, const void *, size_t, size_t) { return 0; }

int SDLCALL FontFileClose(SDL_RWops *rw) {
  OpenFile *file = FileOf(rw);
  close(file->fd);
  delete file;
  SDL_FreeRW(rw);
  return 0;
}

} // namespace

SDL_RWops *OpenFontFile(const std::string &path) {
  // Only a regular file is read, and the open does not wait on whatever
  // else may stand at the path (a FIFO would hold up the start for ever).
  int64_t size = 0;
  int fd = linux_desktop::OpenRegularFile(path.c_str(), &size);
  if (fd < 0) {
    SDL_SetError("%s", errno == EINVAL ? "not a regular file" : std::strerror(errno));
    return nullptr;
  }
  SDL_RWops *rw = SDL_AllocRW();
  if (rw == nullptr) {
    close(fd);
    return nullptr;
  }
  rw->size = FontFileSize;
  rw->seek = FontFileSeek;
  rw->read = FontFileRead;
  rw->write = FontFileWrite;
  rw->close = FontFileClose;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = new OpenFile{fd, static_cast<Sint64>(size), 0};
  return rw;
}

} // namespace kv2d::platform
