#include "kv2d/canvas.h"

#include <algorithm>
#include <climits>

#include "kv2d/colour.h"

namespace kv2d {

namespace {

constexpr SDL_Rect kEverywhere{INT_MIN / 4, INT_MIN / 4, INT_MAX / 2, INT_MAX / 2};

bool Empty(const SDL_Rect &r) { return r.w <= 0 || r.h <= 0; }

// Rectangles are worked out in 64 bits: a corner far out plus a size does
// not fit 32.
SDL_Rect Intersect(const SDL_Rect &a, const SDL_Rect &b) {
  int64_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int64_t x1 = std::min(int64_t{a.x} + a.w, int64_t{b.x} + b.w), y1 = std::min(int64_t{a.y} + a.h, int64_t{b.y} + b.h);
  if (x1 <= x0 || y1 <= y0) {
    return SDL_Rect{0, 0, 0, 0};
  }
  return SDL_Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::min<int64_t>(x1 - x0, INT_MAX)),
                  static_cast<int>(std::min<int64_t>(y1 - y0, INT_MAX))};
}

SDL_Rect Union(const SDL_Rect &a, const SDL_Rect &b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  int64_t x1 = std::max(int64_t{a.x} + a.w, int64_t{b.x} + b.w), y1 = std::max(int64_t{a.y} + a.h, int64_t{b.y} + b.h);
  return SDL_Rect{x0, y0, static_cast<int>(std::min<int64_t>(x1 - x0, INT_MAX)),
                  static_cast<int>(std::min<int64_t>(y1 - y0, INT_MAX))};
}

bool SameRect(const SDL_Rect &a, const SDL_Rect &b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Where a command can change pixels.
SDL_Rect Bounds(const Command &c) { return c.kind == Command::Kind::kClear ? c.clip : Intersect(c.area, c.clip); }

// Pixel access for any 32-bit format with 8-bit colour channels.
struct Pixels {
  SDL_Surface *surface;
  const SDL_PixelFormat *format;

  uint32_t *Row(int y) const {
    return reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(surface->pixels) +
                                        static_cast<ptrdiff_t>(y) * surface->pitch);
  }
  uint32_t Encode(int r, int g, int b) const {
    return static_cast<uint32_t>(r) << format->Rshift | static_cast<uint32_t>(g) << format->Gshift |
           static_cast<uint32_t>(b) << format->Bshift | format->Amask;
  }
  // Source-over with an opaque destination: d + (s - d) * a / 255, rounded.
  static int Mix(int d, int s, int a) { return d + ((s - d) * a + (s >= d ? 127 : -127)) / 255; }
  uint32_t Blend(uint32_t dst, int r, int g, int b, int a) const {
    int dr = static_cast<int>((dst & format->Rmask) >> format->Rshift);
    int dg = static_cast<int>((dst & format->Gmask) >> format->Gshift);
    int db = static_cast<int>((dst & format->Bmask) >> format->Bshift);
    return Encode(Mix(dr, r, a), Mix(dg, g, a), Mix(db, b, a));
  }
};

void FillFlat(const Pixels &px, const SDL_Rect &r, int32_t colour) {
  Rgba c = Unpack(colour);
  if (c.a == 0 || Empty(r)) {
    return;
  }
  if (c.a == 255) {
    SDL_FillRect(px.surface, &r, px.Encode(c.r, c.g, c.b));
    return;
  }
  // One colour over a larger area: each channel's result is looked up by
  // the channel's old value, worked out once for all 256 of them and kept
  // already shifted into place.
  if (static_cast<int64_t>(r.w) * r.h > 3 * 256) {
    const SDL_PixelFormat &f = *px.format;
    const int rs = f.Rshift, gs = f.Gshift, bs = f.Bshift;
    const uint32_t alpha = f.Amask;
    uint32_t red[256], green[256], blue[256];
    for (int v = 0; v < 256; ++v) {
      red[v] = static_cast<uint32_t>(Pixels::Mix(v, c.r, c.a)) << rs;
      green[v] = static_cast<uint32_t>(Pixels::Mix(v, c.g, c.a)) << gs;
      blue[v] = static_cast<uint32_t>(Pixels::Mix(v, c.b, c.a)) << bs;
    }
    for (int y = r.y; y < r.y + r.h; ++y) {
      uint32_t *row = px.Row(y);
      for (int x = r.x; x < r.x + r.w; ++x) {
        uint32_t d = row[x];
        row[x] = red[d >> rs & 0xFF] | green[d >> gs & 0xFF] | blue[d >> bs & 0xFF] | alpha;
      }
    }
    return;
  }
  for (int y = r.y; y < r.y + r.h; ++y) {
    uint32_t *row = px.Row(y);
    for (int x = r.x; x < r.x + r.w; ++x) {
      row[x] = px.Blend(row[x], c.r, c.g, c.b, c.a);
    }
  }
}

// Bilinear blend of the corner colours over `area`, drawn in `r` only.
void FillGradient(const Pixels &px, const SDL_Rect &r, const SDL_Rect &area, const int32_t colours[4]) {
  Rgba tl = Unpack(colours[0]), tr = Unpack(colours[1]), br = Unpack(colours[2]), bl = Unpack(colours[3]);
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  for (int y = r.y; y < r.y + r.h; ++y) {
    float v = area.h > 1 ? static_cast<float>(y - area.y) / static_cast<float>(area.h - 1) : 0.0f;
    uint32_t *row = px.Row(y);
    for (int x = r.x; x < r.x + r.w; ++x) {
      float u = area.w > 1 ? static_cast<float>(x - area.x) / static_cast<float>(area.w - 1) : 0.0f;
      auto channel = [&](uint8_t Rgba::*m) {
        float top = lerp(static_cast<float>(tl.*m), static_cast<float>(tr.*m), u);
        float bottom = lerp(static_cast<float>(bl.*m), static_cast<float>(br.*m), u);
        return static_cast<int>(lerp(top, bottom, v) + 0.5f);
      };
      int a = channel(&Rgba::a);
      if (a > 0) {
        row[x] = px.Blend(row[x], channel(&Rgba::r), channel(&Rgba::g), channel(&Rgba::b), a);
      }
    }
  }
}

bool AllEqual(const int32_t colours[4]) {
  return colours[0] == colours[1] && colours[1] == colours[2] && colours[2] == colours[3];
}

void FillPart(const Pixels &px, const SDL_Rect &part, const Command &c, const SDL_Rect &limit) {
  SDL_Rect r = Intersect(part, limit);
  if (Empty(r)) {
    return;
  }
  if (AllEqual(c.colours)) {
    FillFlat(px, r, c.colours[0]);
  } else {
    FillGradient(px, r, c.area, c.colours);
  }
}

// A text image (straight ARGB) tinted with a colour other than white, put
// onto a surface without alpha as SDL's blit does it, to the same value in
// every pixel, but passing over the pixels the text leaves clear: most of
// them. Other formats and a white tint (SDL blends those its own way) are
// left to SDL: false.
bool BlendTintedText(SDL_Surface *target, SDL_Surface *image, Rgba colour, int x, int y, const SDL_Rect &limit) {
  const SDL_PixelFormat &t = *target->format;
  if (image->format->format != SDL_PIXELFORMAT_ARGB8888 || t.BytesPerPixel != 4 || t.Amask != 0 ||
      t.Rmask != 0x00FF0000u || t.Gmask != 0x0000FF00u || t.Bmask != 0x000000FFu ||
      (colour.r == 255 && colour.g == 255 && colour.b == 255)) {
    return false;
  }
  SDL_Rect r = Intersect(SDL_Rect{x, y, image->w, image->h}, limit);
  const uint32_t tint_r = colour.r, tint_g = colour.g, tint_b = colour.b, tint_a = colour.a;
  for (int row = r.y; row < r.y + r.h; ++row) {
    const uint32_t *src = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(image->pixels) +
                                                             static_cast<ptrdiff_t>(row - y) * image->pitch) +
                          (r.x - x);
    uint32_t *dst = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(target->pixels) +
                                                 static_cast<ptrdiff_t>(row) * target->pitch) +
                    r.x;
    for (int n = 0; n < r.w; ++n) {
      uint32_t s = src[n];
      uint32_t a = (s >> 24) * tint_a / 255;
      if (a == 0) {
        continue; // leaves the pixel as it is
      }
      uint32_t sr = ((s >> 16) & 0xFF) * tint_r / 255, sg = ((s >> 8) & 0xFF) * tint_g / 255,
               sb = (s & 0xFF) * tint_b / 255;
      if (a < 255) {
        sr = sr * a / 255;
        sg = sg * a / 255;
        sb = sb * a / 255;
      }
      uint32_t d = dst[n];
      uint32_t dr = sr + (255 - a) * ((d >> 16) & 0xFF) / 255, dg = sg + (255 - a) * ((d >> 8) & 0xFF) / 255,
               db = sb + (255 - a) * (d & 0xFF) / 255;
      dst[n] = dr << 16 | dg << 8 | db;
    }
  }
  return true;
}

void DrawText(SDL_Surface *target, const Command &c, const SDL_Rect &limit) {
  if (!c.text) {
    return;
  }
  Rgba colour = Unpack(c.colours[0]);
  if (colour.a == 0) {
    return;
  }
  SDL_Surface *image = c.text->surface();
  if (BlendTintedText(target, image, colour, c.area.x, c.area.y, limit)) {
    return;
  }
  SDL_SetSurfaceColorMod(image, colour.r, colour.g, colour.b);
  SDL_SetSurfaceAlphaMod(image, colour.a);
  SDL_SetClipRect(target, &limit);
  SDL_Rect place = c.area;
  SDL_BlitSurface(image, nullptr, target, &place);
  SDL_SetClipRect(target, nullptr);
}

} // namespace

bool Command::operator==(const Command &o) const {
  return kind == o.kind && ring == o.ring && SameRect(area, o.area) && SameRect(clip, o.clip) &&
         colours[0] == o.colours[0] && colours[1] == o.colours[1] && colours[2] == o.colours[2] &&
         colours[3] == o.colours[3] && text == o.text;
}

void DrawCommand(SDL_Surface *target, const Command &c, const SDL_Rect &limit_in) {
  SDL_Rect limit = Intersect(Intersect(limit_in, c.clip), SDL_Rect{0, 0, target->w, target->h});
  if (Empty(limit)) {
    return;
  }
  Pixels px{target, target->format};
  switch (c.kind) {
  case Command::Kind::kClear: {
    Rgba colour = Unpack(c.colours[0]);
    SDL_FillRect(target, &limit, px.Encode(colour.r, colour.g, colour.b));
    break;
  }
  case Command::Kind::kFill: FillPart(px, c.area, c, limit); break;
  case Command::Kind::kOutline: {
    const SDL_Rect &a = c.area;
    int t = c.ring;
    if (a.w <= 2 * t || a.h <= 2 * t) {
      FillPart(px, a, c, limit); // nothing inside the ring
      break;
    }
    // Four parts that do not overlap, so a translucent ring is blended once.
    FillPart(px, SDL_Rect{a.x, a.y, a.w, t}, c, limit);
    FillPart(px, SDL_Rect{a.x, a.y + a.h - t, a.w, t}, c, limit);
    FillPart(px, SDL_Rect{a.x, a.y + t, t, a.h - 2 * t}, c, limit);
    FillPart(px, SDL_Rect{a.x + a.w - t, a.y + t, t, a.h - 2 * t}, c, limit);
    break;
  }
  case Command::Kind::kText: DrawText(target, c, limit); break;
  }
}

void Canvas::Begin() {
  if (!recording_) {
    current_.clear();
    recording_ = true;
  }
}

void Canvas::Add(Command command) {
  Begin();
  if (!Empty(Bounds(command))) {
    current_.push_back(std::move(command));
  }
}

void Canvas::Clear(int32_t colour) {
  Command c;
  c.kind = Command::Kind::kClear;
  c.clip = kEverywhere;
  c.colours[0] = PackArgb(255, RedOf(colour), GreenOf(colour), BlueOf(colour)); // the background is always opaque
  Add(std::move(c));
}

void Canvas::Quad(const SDL_Rect &area, const int32_t colours[4], bool filled, int ring, const SDL_Rect &clip) {
  Begin();
  if ((AllEqual(colours) && AlphaOf(colours[0]) == 0) || Empty(Intersect(area, clip))) {
    return; // invisible
  }
  // Quads are most of a frame's commands: made in place, not copied in.
  Command &c = current_.emplace_back();
  c.kind = filled ? Command::Kind::kFill : Command::Kind::kOutline;
  c.ring = filled ? 0 : ring;
  c.area = area;
  c.clip = clip;
  std::copy(colours, colours + 4, c.colours);
}

void Canvas::Text(TextImageRef image, int x, int y, int32_t colour, const SDL_Rect &clip) {
  if (!image || AlphaOf(colour) == 0) {
    return;
  }
  Command c;
  c.kind = Command::Kind::kText;
  c.area = SDL_Rect{x, y, image->width(), image->height()};
  c.clip = clip;
  c.colours[0] = colour;
  c.text = std::move(image);
  Add(std::move(c));
}

// Where two frames' drawings differ. What both begin with and end with is
// the same picture; in between, commands that were added or taken away
// (a hovered swatch drawn on top, say) shift the rest, so the commands are
// compared one by one only where both frames have as many of them there.
namespace {
SDL_Rect Changed(const std::vector<Command> &before, const std::vector<Command> &after) {
  size_t shorter = std::min(before.size(), after.size());
  size_t head = 0;
  while (head < shorter && before[head] == after[head]) {
    ++head;
  }
  size_t tail = 0;
  while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  size_t before_end = before.size() - tail, after_end = after.size() - tail;
  SDL_Rect dirty{0, 0, 0, 0};
  if (before_end - head == after_end - head) {
    for (size_t i = head; i < after_end; ++i) {
      if (!(before[i] == after[i])) {
        dirty = Union(dirty, Union(Bounds(before[i]), Bounds(after[i])));
      }
    }
  } else {
    for (size_t i = head; i < before_end; ++i) dirty = Union(dirty, Bounds(before[i]));
    for (size_t i = head; i < after_end; ++i) dirty = Union(dirty, Bounds(after[i]));
  }
  return dirty;
}
} // namespace

std::optional<SDL_Rect> Canvas::Finish(SDL_Surface *target, bool fresh) {
  Begin(); // a frame that recorded nothing is an empty list
  recording_ = false;
  const SDL_Rect whole{0, 0, target->w, target->h};

  // Comparing with the last frame is only sound when both start from a
  // clear: a frame without one draws over whatever was there.
  auto starts_clean = [](const std::vector<Command> &list) {
    return !list.empty() && list.front().kind == Command::Kind::kClear;
  };
  SDL_Rect dirty = whole;
  if (!fresh && last_valid_ && starts_clean(current_) && starts_clean(last_)) {
    dirty = Changed(last_, current_);
    dirty = Intersect(dirty, whole);
  }

  std::optional<SDL_Rect> changed;
  if (!Empty(dirty)) {
    // Window surfaces and our own canvas are plain memory: no locking.
    for (const Command &c : current_) {
      DrawCommand(target, c, dirty);
    }
    changed = dirty;
  }
  std::swap(current_, last_);
  current_.clear();
  last_valid_ = true;
  return changed;
}

void Canvas::Reset() {
  current_.clear();
  last_.clear();
  current_.shrink_to_fit();
  last_.shrink_to_fit();
  recording_ = false;
  last_valid_ = false;
}

} // namespace kv2d
