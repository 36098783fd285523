// Font slots and the cache of rendered texts.
//
// A text is rendered once, white with its coverage in alpha, and kept; each
// draw tints it with the colour asked for. Only the part of a text that can
// be seen in the drawing space is rendered, so a text costs as much as the
// space is wide however long it is. The cache is bounded and drops the texts
// used least recently.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kv2d/log.h"

namespace kv2d {

// One rendered text. Frames keep a reference to the images they drew, so an
// image outlives its eviction from the cache while a frame still shows it.
class TextImage {
public:
  explicit TextImage(SDL_Surface *surface) : surface_(surface) {}
  TextImage(const TextImage &) = delete;
  TextImage &operator=(const TextImage &) = delete;
  ~TextImage() { SDL_FreeSurface(surface_); }

  SDL_Surface *surface() const { return surface_; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }

private:
  SDL_Surface *surface_;
};

using TextImageRef = std::shared_ptr<const TextImage>;

enum class Encoding : char { kGbk = 'g', kUtf8 = 'u' };

// What of a text can be seen: its image (null when nothing shows), and the
// device column of the image's left edge.
struct TextPiece {
  TextImageRef image;
  int x = 0;
};

// The leading bytes of a text that hold at most `most` characters, whole
// ones, in the encoding. Reads no further than that, the terminating NUL or
// `size` bytes, whichever comes first.
std::string_view LeadingCharacters(const char *text, size_t size, Encoding encoding, size_t most);

class Fonts {
public:
  Fonts() = default;
  Fonts(const Fonts &) = delete;
  Fonts &operator=(const Fonts &) = delete;
  ~Fonts() { Clear(); }

  // Text height in drawing pixels; the device size is this times the scale.
  static constexpr int kPixelSize = 16;

  // `space_width` is the drawing space's width in device pixels.
  void Attach(Log *log, int scale, int space_width) {
    log_ = log;
    scale_ = scale;
    space_width_ = space_width;
  }

  // Loads a face (name in UTF-8) into a slot, replacing what it held.
  // Returns false when no font file could be opened.
  bool Load(int32_t slot, const std::string &face);

  // The part of a text in a slot's font, with its start at device column
  // `at`, that falls inside the drawing space's columns. A slot that was never
  // loaded uses the default font. `size` bounds a text that is not
  // NUL-terminated.
  //
  // At most as many characters as the space has columns are laid out (no
  // character of a font this size is narrower than a pixel), so neither a
  // text's length nor its position changes what this costs.
  TextPiece Render(int32_t slot, const char *text, size_t size, Encoding encoding, int64_t at);
  TextPiece Render(int32_t slot, std::string_view text, Encoding encoding, int64_t at) {
    return Render(slot, text.data(), text.size(), encoding, at);
  }

  // Closes every font and forgets every cached text.
  void Clear();

  size_t cached_count() const { return cache_.size(); }
  size_t cached_bytes() const { return cached_bytes_; }
  // Texts rendered (not found in the cache) so far.
  uint64_t rendered() const { return rendered_; }

  // Bounds of the cache: entries and bytes of pixels.
  static constexpr size_t kMaxEntries = 512;
  static constexpr size_t kMaxBytes = 4u << 20;

private:
  // A rendered part of a text. It serves any draw whose visible columns,
  // counted from the text's start, lie within [from, to).
  struct Entry {
    TextImageRef image;
    int offset = 0; // the image's left edge, from the text's start
    int64_t from = 0, to = 0;
    std::list<std::string>::iterator age;
    size_t bytes = 0;
  };

  TTF_Font *FontFor(int32_t slot);
  TTF_Font *Open(const std::string &face, const char *purpose);
  // Renders the characters of `utf8` that reach into the space's columns
  // [skip, reach), counted from the text's start; fills in the entry's image,
  // offset and coverage. `cut`: more characters follow that are not laid out.
  void RenderVisible(TTF_Font *font, const std::string &utf8, bool cut, int64_t skip, int64_t reach, Entry &entry);
  void Trim();

  Log *log_ = nullptr;
  int scale_ = 1;
  int space_width_ = 800;
  uint64_t rendered_ = 0;
  std::map<int32_t, TTF_Font *> slots_;
  TTF_Font *default_font_ = nullptr;
  bool default_tried_ = false;
  std::unordered_map<std::string, Entry> cache_;
  std::list<std::string> ages_; // most recently used first
  size_t cached_bytes_ = 0;
};

} // namespace kv2d
