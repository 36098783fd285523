// A font file from outside: any font a user installs whose family matches
// is opened by the engine. Every face of it is opened from its bytes as the
// engine opens a font (SDL_ttf over our FreeType, reading through a stream),
// at a size, or at one of its strikes for a font of bitmaps; some glyphs are
// measured, kerned and drawn, and the face closed.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A file may claim up to 65,536 faces; a few show every path.
constexpr long kMostFaces = 8;
constexpr int64_t kMostPixels = 4096 * 2160;

void Exercise(TTF_Font *font) {
  TTF_SetFontHinting(font, TTF_HINTING_NORMAL);
  TTF_FontFaceFamilyName(font);
  TTF_FontHeight(font);
  TTF_FontLineSkip(font);
  // Glyphs the seeds' fonts have, one they lack, and one beyond the first
  // plane.
  static const Uint32 kCharacters[] = {'A', 'V', 'B', ' ', 0x4E2D, 0x20AC, 0x1F600};
  for (Uint32 character : kCharacters) {
    int minx, maxx, miny, maxy, advance;
    if (TTF_GlyphIsProvided32(font, character)) {
      TTF_GlyphMetrics32(font, character, &minx, &maxx, &miny, &maxy, &advance);
    }
  }
  TTF_GetFontKerningSizeGlyphs32(font, 'A', 'V');
  static const char kText[] = "AV B \xe4\xb8\xad";
  int width = 0, height = 0, extent, count;
  if (TTF_SizeUTF8(font, kText, &width, &height) != 0) return;
  TTF_MeasureUTF8(font, kText, 40, &extent, &count);
  // A face may claim any size for its glyphs: the drawing of a line larger
  // than a screen is left out, only for the time it takes (it is no fault).
  if (int64_t{width} * height > kMostPixels) return;
  SDL_Surface *drawn = TTF_RenderUTF8_Blended(font, kText, SDL_Color{255, 255, 255, 255});
  if (drawn != nullptr) {
    // Every pixel read, so that the sanitizer sees one drawn out of bounds.
    volatile Uint32 sum = 0;
    for (int y = 0; y < drawn->h; ++y) {
      const Uint32 *row =
          reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(drawn->pixels) + y * drawn->pitch);
      for (int x = 0; x < drawn->w; ++x) sum = sum + row[x];
    }
    SDL_FreeSurface(drawn);
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (TTF_Init() != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  long faces = 1;
  for (long index = 0; index < faces && index < kMostFaces; ++index) {
    SDL_RWops *source = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (source == nullptr) return 0;
    TTF_Font *font = TTF_OpenFontIndexRW(source, 1, 16, index);
    if (font == nullptr) return 0;
    if (index == 0) faces = TTF_FontFaces(font);
    Exercise(font);
    // Another size: a scalable face scaled anew, a face of bitmaps at its
    // nearest strike.
    if (TTF_SetFontSize(font, 7) == 0) Exercise(font);
    TTF_CloseFont(font);
  }
  return 0;
}
