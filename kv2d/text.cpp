/*
 * Renders texts through SDL_ttf and keeps the images in a bounded cache. Render cuts a text to as
 * many characters as the space has columns and reuses a cached entry whose covered columns hold
 * the visible ones. Otherwise it gets the slot's font from FontFor and has RenderVisible measure
 * and render only the visible characters. cache_, ages_ and cached_bytes_ change together
 * everywhere, and Trim evicts from the back of ages_.
 */
#include "kv2d/text.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "kv2d/platform_functions.h"

namespace kv2d {

TTF_Font *Fonts::Open(const std::string &face, const char *purpose) {
  platform::FontFile file = platform::FindFont(face);
  if (file.path.empty()) {
    if (log_) log_->Write("font %s: the system knows no font file for \"%s\"", purpose, face.c_str());
    return nullptr;
  }
  // At scale 2 the font opens at 32 device pixels, so texts stay 16 drawing pixels high.
  int device_size = kPixelSize * scale_;
  SDL_RWops *source = platform::OpenFontFile(file.path);
  // The 1 hands the source to SDL_ttf, which closes it with the font; a null source skips the open
  // and lands in the failure below.
  TTF_Font *font = source == nullptr ? nullptr : TTF_OpenFontIndexRW(source, 1, device_size, file.index);
  if (font == nullptr) {
    if (log_)
      log_->Write("font %s: cannot open %s (face %d): %s", purpose, file.path.c_str(), file.index, TTF_GetError());
    return nullptr;
  }
  TTF_SetFontHinting(font, TTF_HINTING_NORMAL);
  if (log_) {
    const char *family = TTF_FontFaceFamilyName(font);
    log_->Write("font %s: \"%s\" -> %s (face %d, \"%s\"), %d px%s", purpose, face.c_str(), file.path.c_str(),
                file.index, family ? family : "?", device_size, file.remembered ? ", as remembered" : "");
    if (!file.has_cjk) {
      log_->Write("font %s: no font with Chinese found; Chinese texts will lack glyphs", purpose);
    }
  }
  return font;
}

bool Fonts::Load(int32_t slot, const std::string &face) {
  std::string purpose = "slot " + std::to_string(slot);
  TTF_Font *font = Open(face, purpose.c_str());
  if (font == nullptr) {
    return false;
  }
  // try_emplace inserts only for a new slot; for a slot already held it leaves the map untouched,
  // and the old font is closed here and replaced.
  auto [it, fresh] = slots_.try_emplace(slot, font);
  if (!fresh) {
    TTF_CloseFont(it->second);
    it->second = font;
  }
  // Cached images of the slot's old font are stale; texts are cheap to redo.
  cache_.clear();
  ages_.clear();
  cached_bytes_ = 0;
  return true;
}

TTF_Font *Fonts::FontFor(int32_t slot) {
  if (auto it = slots_.find(slot); it != slots_.end()) {
    return it->second;
  }
  // The default is tried once: when it fails, every later unloaded slot gets null with no new
  // attempt or log line until Clear resets the flag.
  if (!default_tried_) {
    default_tried_ = true;
    if (log_) log_->Write("font slot %d was never loaded; texts use the default font", static_cast<int>(slot));
    default_font_ = Open("", "default");
  }
  return default_font_;
}

namespace {

// The byte after `count` characters of `utf8` from `at`, counted as SDL_ttf
// counts them when it measures: byte order marks are passed over uncounted.
size_t Utf8Advance(const std::string &utf8, size_t at, int count) {
  auto is_mark = [&utf8](size_t i) {
    return utf8.compare(i, 3, "\xEF\xBB\xBF") == 0 || utf8.compare(i, 3, "\xEF\xBF\xBE") == 0;
  };
  while (at < utf8.size()) {
    bool mark = is_mark(at);
    // Marks never use up count, and marks are passed over even once count is zero, stopping only
    // at a character that would be counted: for "a", a mark, "b" and count 1 it returns 4.
    if (!mark && count == 0) {
      break;
    }
    do {
      ++at;
    } while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80);
    if (!mark) {
      --count;
    }
  }
  return at;
}

} // namespace

std::string_view LeadingCharacters(const char *text, size_t size, Encoding encoding, size_t most) {
  size_t at = 0;
  for (size_t count = 0; count < most && at < size && text[at] != '\0'; ++count) {
    auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 1;
    if (encoding == Encoding::kGbk) {
      length = lead >= 0x81 && lead <= 0xFE ? 2 : 1;
    } else {
      length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    }
    size_t end = at + 1;
    while (end < at + length && end < size && text[end] != '\0') {
      ++end;
    }
    at = end;
  }
  return std::string_view(text, at);
}

TextPiece Fonts::Render(int32_t slot, const char *text, size_t size, Encoding encoding, int64_t at) {
  if (text == nullptr || at >= space_width_) {
    return {};
  }
  // No character is narrower than a column, so an 800-column space lays out at most 800
  // characters.
  std::string_view shown = LeadingCharacters(text, size, encoding, static_cast<size_t>(std::max(space_width_, 1)));
  if (shown.empty()) {
    return {};
  }
  bool cut = shown.size() < size && text[shown.size()] != '\0'; // characters follow that are not laid out
  // The columns of the space, counted from the text's start.
  int64_t skip = std::max<int64_t>(-at, 0), reach = space_width_ - at;

  std::string key;
  key.reserve(shown.size() + 5);
  key.append(reinterpret_cast<const char *>(&slot), sizeof slot);
  key += static_cast<char>(encoding);
  key.append(shown);
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    ages_.splice(ages_.begin(), ages_, it->second.age);
    // Drawn at -30 in an 800-column space, skip is 30 and reach 830; an entry with from at most 30
    // and to at least 830 serves it at x = -30 + offset.
    if (skip >= it->second.from && reach <= it->second.to) {
      return {it->second.image, static_cast<int>(at + it->second.offset)};
    }
  }
  TTF_Font *font = FontFor(slot);
  if (font == nullptr) {
    return {};
  }
  std::string utf8 = encoding == Encoding::kGbk ? platform::Utf8FromGbk(shown) : std::string(shown);
  Entry fresh;
  RenderVisible(font, utf8, cut, skip, reach, fresh);
  ++rendered_;
  if (it != cache_.end()) {
    cached_bytes_ -= it->second.bytes;
    fresh.age = it->second.age;
    it->second = std::move(fresh);
  } else {
    ages_.push_front(key);
    fresh.age = ages_.begin();
    it = cache_.emplace(std::move(key), std::move(fresh)).first;
  }
  cached_bytes_ += it->second.bytes;
  // The piece holds its own reference to the image, so Trim cannot take it away.
  TextPiece piece{it->second.image, static_cast<int>(at + it->second.offset)};
  Trim();
  return piece;
}

void Fonts::RenderVisible(TTF_Font *font, const std::string &utf8, bool cut, int64_t skip, int64_t reach,
                          Entry &entry) {
  // The characters wholly left of the space are passed over; the piece
  // starts with the first one that reaches into it.
  size_t start = 0;
  if (skip > 0) {
    int extent = 0, count = 0;
    int width = static_cast<int>(std::min<int64_t>(skip, INT_MAX));
    // The characters that fit within skip columns lie wholly left of the space: with 16-pixel
    // characters and skip 30, count is 1 and the image starts at offset 16.
    if (TTF_MeasureUTF8(font, utf8.c_str(), width, &extent, &count) == 0) {
      start = Utf8Advance(utf8, 0, count);
      entry.offset = extent;
    }
  }
  // It ends with the character that the space's right edge cuts.
  size_t end = utf8.size();
  if (start < end) {
    int extent = 0, count = 0;
    int width = static_cast<int>(std::clamp<int64_t>(reach - entry.offset, 1, INT_MAX));
    if (TTF_MeasureUTF8(font, utf8.c_str() + start, width, &extent, &count) == 0) {
      // count + 1 takes in the character the right edge cuts: with offset 16, reach 830 and
      // 16-pixel characters, 50 fit in 814 columns and the 51st is kept too.
      end = Utf8Advance(utf8, start, count + 1);
    }
  }
  // An entry laid out from the text's start serves any skip, and one reaching the text's end with
  // nothing cut serves any reach.
  entry.from = start == 0 ? 0 : skip;
  entry.to = end == utf8.size() && !cut ? INT64_MAX : reach;
  if (start >= end) {
    return; // nothing of it shows
  }
  std::string part = utf8.substr(start, end - start);
  SDL_Surface *surface = TTF_RenderUTF8_Blended(font, part.c_str(), SDL_Color{255, 255, 255, 255});
  if (surface == nullptr) {
    return;
  }
  SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
  entry.image = std::make_shared<const TextImage>(surface);
  entry.bytes = static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h);
}

void Fonts::Trim() {
  // At least one entry stays even when it alone is over the bounds; the byte bound grows with the
  // device area, 16 MiB at scale 2.
  while (cache_.size() > 1 && (cache_.size() > kMaxEntries || cached_bytes_ > kMaxBytes * scale_ * scale_)) {
    auto it = cache_.find(ages_.back());
    cached_bytes_ -= it->second.bytes;
    cache_.erase(it);
    ages_.pop_back();
  }
}

void Fonts::Clear() {
  cache_.clear();
  ages_.clear();
  cached_bytes_ = 0;
  for (auto &[slot, font] : slots_) {
    TTF_CloseFont(font);
  }
  slots_.clear();
  if (default_font_ != nullptr) {
    TTF_CloseFont(default_font_);
    default_font_ = nullptr;
  }
  default_tried_ = false;
}

} // namespace kv2d
