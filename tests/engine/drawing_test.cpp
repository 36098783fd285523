// Quads, text and the frame comparison, read back from the window's pixels.
#include <SDL_ttf.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "kv2d/canvas.h"

namespace kv2d_test {
namespace {

using kv2d::PackArgb;

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};

void Quad(kv2d::Engine &e, float l, float t, float r, float b, int32_t colour, bool filled) {
  const int32_t corners[4] = {colour, colour, colour, colour};
  e.DrawQuad(l, t, r, b, corners, filled);
}

class QuadTest : public EngineTest, public ::testing::WithParamInterface<int> {
protected:
  void SetUp() override { Open(GetParam()); }
};

TEST_P(QuadTest, FilledAndOutlinedQuadsCoverTheirPixelsInCallOrder) {
  draw = [](kv2d::Engine &e) {
    Quad(e, 16, 16, 499, 499, PackArgb(255, 0, 0, 255), true);      // the preview's fill
    Quad(e, 15, 15, 500, 500, PackArgb(255, 255, 255, 255), false); // its outline
    Quad(e, 100, 100, 200, 200, PackArgb(255, 255, 0, 0), true);    // later covers earlier
    Quad(e, 790, -10, 810, 610, PackArgb(255, 0, 255, 0), false);   // mostly off the window
  };
  ASSERT_TRUE(Frames());

  struct Probe {
    int x, y;
    Rgba colour;
  };
  const Probe probes[] = {
      // The outline is the outermost ring of 15..499, one pixel outside the fill.
      {15, 15, kWhite},
      {499, 499, kWhite},
      {15, 250, kWhite},
      {499, 250, kWhite},
      {250, 15, kWhite},
      {250, 499, kWhite},
      {16, 16, kBlue},
      {498, 498, kBlue},
      {16, 250, kBlue},
      {250, 498, kBlue},
      {14, 250, kBlack},
      {500, 250, kBlack},
      {250, 14, kBlack},
      {250, 500, kBlack},
      {100, 100, kRed},
      {199, 199, kRed},
      {200, 150, kBlue},
      {150, 200, kBlue},
      // Of the quad past the edges only its left side shows.
      {790, 0, kGreen},
      {790, 599, kGreen},
      {791, 300, kBlack},
      {799, 0, kBlack},
  };
  const int s = GetParam();
  for (const Probe &p : probes) {
    // Every device pixel of the drawing pixel.
    for (int dy = 0; dy < s; ++dy) {
      for (int dx = 0; dx < s; ++dx) {
        EXPECT_EQ(Pixel(p.x * s + dx, p.y * s + dy), p.colour) << "at " << p.x << "," << p.y;
      }
    }
  }
}

TEST_P(QuadTest, MousePositionIsInDrawingPixels) {
  Move(301, 101);
  ASSERT_TRUE(Frames());
  float x = -1, y = -1;
  engine.MousePosition(&x, &y);
  EXPECT_FLOAT_EQ(x, 301.0f / static_cast<float>(GetParam()));
  EXPECT_FLOAT_EQ(y, 101.0f / static_cast<float>(GetParam()));
}

// The focus ring: two drawing pixels of the control's text or track colour, made opaque, one
// pixel outside the control. Around the close button (690,560 .. 790,590,
// red text) it covers 687..688 and 791..792 across, 557..558 and 591..592
// down; around the red bar (track translucent white) it is opaque white.
TEST_P(QuadTest, FocusRingShowsAroundTheFocusedControlOnly) {
  AddProgramControls(engine);
  draw = [](kv2d::Engine &e) { e.RenderControls(); };
  ASSERT_TRUE(Frames());
  const int s = GetParam();
  auto at = [&](int x, int y) { return Pixel(x * s, y * s); };
  EXPECT_EQ(at(687, 575), kBlack);
  Tap(SDLK_TAB);
  ASSERT_TRUE(Frames());
  for (auto [x, y] : {std::pair{687, 575}, {688, 575}, {791, 575}, {792, 575}, {740, 557}, {740, 592}, {687, 557}}) {
    EXPECT_EQ(at(x, y), kRed) << x << "," << y;
    EXPECT_EQ(Pixel(x * s + s - 1, y * s + s - 1), kRed) << x << "," << y; // crisp: whole device pixels
  }
  for (auto [x, y] : {std::pair{686, 575}, {689, 575}, {790, 575}, {793, 575}, {740, 556}, {740, 593}}) {
    EXPECT_NE(at(x, y), kRed) << x << "," << y;
  }
  Tap(SDLK_TAB);
  ASSERT_TRUE(Frames());
  EXPECT_EQ(at(687, 575), kBlack); // the ring moved on
  EXPECT_EQ(at(548, 70), kWhite);
  EXPECT_EQ(at(650, 58), kWhite);
  EXPECT_EQ(at(650, 81), kWhite);
  EXPECT_EQ(at(650, 59), kBlack); // the gap
}

INSTANTIATE_TEST_SUITE_P(Scales, QuadTest, ::testing::Values(1, 2));

TEST_F(EngineTest, TranslucentAndShadedQuadsBlend) {
  draw = [](kv2d::Engine &e) {
    Quad(e, 0, 0, 10, 10, kTranslucentWhite, true); // over black
    Quad(e, 20, 0, 30, 10, kOpaqueRed, true);
    Quad(e, 20, 0, 30, 10, kTranslucentWhite, true);  // over red
    Quad(e, 40, 0, 50, 10, kTranslucentWhite, false); // a translucent ring is blended once
    const int32_t corners[4] = {PackArgb(255, 255, 0, 0), PackArgb(255, 0, 255, 0), PackArgb(255, 0, 0, 255),
                                PackArgb(255, 255, 255, 255)};
    e.DrawQuad(100, 100, 201, 201, corners, true);
  };
  ASSERT_TRUE(Frames());
  EXPECT_EQ(Pixel(5, 5), (Rgba{100, 100, 100, 255}));
  EXPECT_EQ(Pixel(25, 5), (Rgba{255, 100, 100, 255}));
  EXPECT_EQ(Pixel(40, 0), (Rgba{100, 100, 100, 255}));
  EXPECT_EQ(Pixel(45, 5), kBlack);
  // Corners top-left, top-right, bottom-right, bottom-left.
  EXPECT_EQ(Pixel(100, 100), kRed);
  EXPECT_EQ(Pixel(200, 100), kGreen);
  EXPECT_EQ(Pixel(200, 200), kBlue);
  EXPECT_EQ(Pixel(100, 200), kWhite);
  EXPECT_EQ(Pixel(150, 150), (Rgba{128, 128, 128, 255}));
}

TEST_F(EngineTest, TextStaysInsideItsBox) {
  AddProgramControls(engine);
  // A button far too narrow for its text: the text is cut at its edges.
  engine.AddButton(110, {300, 300, 340, 330}, kFontSlot, kOpaqueRed, kCopy, kTransparent, kTransparent);
  draw = [](kv2d::Engine &e) {
    e.DrawText(kReadout, 550, 30, PackArgb(255, 255, 255, 0), kFontSlot);
    e.RenderControls();
  };
  ASSERT_TRUE(Frames());

  struct Box {
    const char *what;
    int left, top, right, bottom;
    int inked = 0; // pixels of text colour inside
  };
  std::vector<Box> boxes = {
      {"readout", 550, 30, 800, 30 + 24}, {"hint", 15, 520, 700, 550},       {"learn more", 15, 560, 150, 590},
      {"copy", 520, 560, 650, 590},       {"close", 690, 560, 790, 590},     {"narrow", 300, 300, 340, 330},
      {"red bar", 550, 60, 750, 80},      {"green bar", 550, 115, 750, 135}, {"blue bar", 550, 170, 750, 190},
  };
  int outside = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      Rgba c = Pixel(x, y);
      if (c == kBlack) continue;
      auto box = std::find_if(boxes.begin(), boxes.end(),
                              [&](const Box &b) { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; });
      if (box == boxes.end()) {
        ++outside;
        continue;
      }
      bool text_colour = c.r > c.b + 60; // red or yellow ink over black or grey
      if (text_colour) ++box->inked;
    }
  }
  EXPECT_EQ(outside, 0);
  for (const Box &b : boxes) {
    bool has_text = std::string(b.what).find("bar") == std::string::npos;
    if (has_text) {
      EXPECT_GT(b.inked, 40) << b.what;
    }
  }
  // The hint is vertically centred in its 30 pixels and starts at its left.
  int top = 600, bottom = -1, left = 800;
  for (int y = 520; y < 550; ++y) {
    for (int x = 15; x < 700; ++x) {
      if (Pixel(x, y) != kBlack) {
        top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x);
      }
    }
  }
  EXPECT_LE(std::abs((top - 520) - (549 - bottom)), 4) << top << ".." << bottom;
  EXPECT_LT(left, 15 + 4);
}

TEST_F(EngineTest, AnUnchangedFrameIsNotDrawnAgain) {
  float x = 100;
  draw = [&x](kv2d::Engine &e) {
    Quad(e, 0, 0, 800, 600, PackArgb(255, 0, 0, 255), true);
    Quad(e, x, 100, x + 20, 120, kOpaqueRed, true);
  };
  ASSERT_TRUE(Frames());
  uint64_t drawn = engine.stats().rasterized;
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(engine.stats().rasterized, drawn);

  // Only the part that changed is drawn and shown again.
  x = 300;
  ASSERT_TRUE(Frames());
  EXPECT_EQ(engine.stats().rasterized, drawn + 1);
  SDL_Rect update = engine.stats().last_update;
  EXPECT_EQ(update.x, 100);
  EXPECT_EQ(update.y, 100);
  EXPECT_EQ(update.w, 220);
  EXPECT_EQ(update.h, 20);
  EXPECT_EQ(Pixel(105, 105), kBlue);
  EXPECT_EQ(Pixel(305, 105), kRed);
}

// A quad drawn on top in the middle of the frame (a hovered swatch) shifts
// every later command in the list; only its own area is drawn again, when it
// comes and when it goes.
TEST_F(EngineTest, AQuadAddedOrTakenAwayMidFrameRedrawsOnlyItsArea) {
  bool hovered = false;
  draw = [&hovered](kv2d::Engine &e) {
    Quad(e, 0, 0, 800, 600, PackArgb(255, 0, 0, 255), true);
    Quad(e, 100, 100, 120, 120, kOpaqueRed, true);
    if (hovered) Quad(e, 90, 90, 130, 130, kOpaqueGreen, true);
    Quad(e, 200, 100, 220, 120, kOpaqueRed, true);
    Quad(e, 0, 500, 800, 520, kOpaqueRed, true);
  };
  ASSERT_TRUE(Frames());
  for (bool on : {true, false}) {
    hovered = on;
    ASSERT_TRUE(Frames());
    SDL_Rect update = engine.stats().last_update;
    EXPECT_EQ((std::vector<int>{update.x, update.y, update.w, update.h}), (std::vector<int>{90, 90, 40, 40})) << on;
    EXPECT_EQ(Pixel(95, 95), on ? kGreen : kBlue);
    EXPECT_EQ(Pixel(110, 110), on ? kGreen : kRed);
    EXPECT_EQ(Pixel(210, 110), kRed);
    EXPECT_EQ(Pixel(10, 510), kRed);
  }
}

TEST_F(EngineTest, LogNamesTheEngineAndTheFontFile) {
  // The fixture's engine wrote its set-up lines already.
  std::FILE *file = std::fopen(OutputPath("engine-test.log").c_str(), "r");
  ASSERT_NE(file, nullptr);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  EXPECT_NE(text.find("Kelvaran 2D NOC"), std::string::npos) << text;
  EXPECT_NE(text.find("wqy-zenhei"), std::string::npos) << text;
}

// The device pixels of the window that are not black: how many, and the
// rectangle round them.
struct Ink {
  int count = 0;
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
};

Ink InkOf(SDL_Window *window, int from_x = 0, int to_x = INT_MAX) {
  SDL_Surface *surface = SDL_GetWindowSurface(window);
  const uint32_t colour = surface->format->Rmask | surface->format->Gmask | surface->format->Bmask;
  Ink ink;
  for (int y = 0; y < surface->h; ++y) {
    const auto *row = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(surface->pixels) +
                                                         static_cast<ptrdiff_t>(y) * surface->pitch);
    for (int x = std::max(from_x, 0); x < std::min(to_x, surface->w); ++x) {
      if ((row[x] & colour) != 0) {
        ++ink.count;
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      }
    }
  }
  return ink;
}

// One row of device pixels, from x on, as packed values.
std::vector<uint32_t> Row(SDL_Window *window, int x, int y, int count) {
  SDL_Surface *surface = SDL_GetWindowSurface(window);
  const auto *row = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(surface->pixels) +
                                                       static_cast<ptrdiff_t>(y) * surface->pitch);
  return std::vector<uint32_t>(row + x, row + x + count);
}

class TextPlaceTest : public EngineTest, public ::testing::WithParamInterface<int> {
protected:
  void SetUp() override { Open(GetParam()); }
};

// Positions near the integer limits, times the scale: nothing overflows (the
// sanitizer build stops at the first signed overflow), and a text shows
// where it belongs or not at all.
TEST_P(TextPlaceTest, TextsAtExtremePositionsShowWhereTheyBelong) {
  const int s = GetParam();
  struct Place {
    int32_t x, y;
    bool shows;
  };
  const Place places[] = {
      {INT32_MAX, 30, false},
      {INT32_MIN, 30, false},
      {550, INT32_MAX, false},
      {550, INT32_MIN, false},
      {INT32_MIN, INT32_MAX, false},
      {INT32_MAX / 2 + 1, INT32_MIN / 2 - 1, false},
      {-1000000, 30, false},
      {800, 30, false},
      {550, 600, false},
      {-40, 30, true}, // the start cut off at the left edge
      {790, 30, true}, // the end at the right
      {550, -10, true},
      {550, 590, true},
  };
  for (const Place &p : places) {
    draw = [&p](kv2d::Engine &e) { e.DrawText(kReadout, p.x, p.y, PackArgb(255, 255, 255, 0), kFontSlot); };
    ASSERT_TRUE(Frames());
    Ink ink = InkOf(window);
    if (!p.shows) {
      EXPECT_EQ(ink.count, 0) << p.x << "," << p.y;
      continue;
    }
    EXPECT_GT(ink.count, 0) << p.x << "," << p.y;
    EXPECT_GE(ink.left, std::max(0, p.x * s)) << p.x << "," << p.y;
    EXPECT_GE(ink.top, std::max(0, p.y * s)) << p.x << "," << p.y;
    EXPECT_LT(ink.bottom, (p.y + 24) * s) << p.x << "," << p.y;
  }
}

// A text cut at either edge shows exactly what the whole text shows there.
TEST_P(TextPlaceTest, ATextCutAtAnEdgeShowsWhatTheWholeTextShowsThere) {
  const int s = GetParam();
  int32_t x = 100;
  draw = [&x](kv2d::Engine &e) { e.DrawText(kReadout, x, 30, PackArgb(255, 255, 255, 0), kFontSlot); };
  ASSERT_TRUE(Frames());
  Ink whole = InkOf(window);
  ASSERT_GT(whole.count, 0);
  std::vector<std::vector<uint32_t>> rows;
  for (int y = whole.top; y <= whole.bottom; ++y) {
    rows.push_back(Row(window, whole.left, y, whole.right + 1 - whole.left));
  }
  for (int32_t at : {-40, -20, 790, 795}) {
    x = at;
    ASSERT_TRUE(Frames());
    int shift = (at - 100) * s;
    // The columns of the space that the moved text covers.
    int from = std::max(0, whole.left + shift), to = std::min(800 * s, whole.right + 1 + shift);
    ASSERT_LT(from, to) << at;
    for (int y = whole.top; y <= whole.bottom; ++y) {
      const std::vector<uint32_t> &was = rows[static_cast<size_t>(y - whole.top)];
      std::vector<uint32_t> expected(was.begin() + (from - shift - whole.left),
                                     was.begin() + (to - shift - whole.left));
      EXPECT_EQ(Row(window, from, y, to - from), expected) << "at " << at << ", row " << y;
    }
  }
}

// A million characters cost no more than the space is wide: only what can
// be seen is rendered and kept, two such texts drawn in turn stay cached
// side by side, and the line still runs to the space's right edge.
TEST_P(TextPlaceTest, AMillionCharacterTextCostsWhatTheSpaceIsWide) {
  const int s = GetParam();
  std::string red, green;
  for (int i = 0; i < 1000000; ++i) {
    red += "\xBA\xEC";   // 红
    green += "\xC2\xCC"; // 绿
  }
  struct Place {
    int32_t x;
    int left, right; // the columns of drawing pixels that the line covers; left > right when none
  };
  const Place places[] = {{0, 0, 799}, {-1000, 0, 799}, {400, 400, 799}, {INT32_MIN, 1, 0}, {INT32_MAX, 1, 0}};
  for (const Place &p : places) {
    int frame = 0;
    draw = [&](kv2d::Engine &e) {
      // One text a frame, in turn: each must stay cached while the other is drawn.
      e.DrawText(frame++ % 2 == 0 ? red.c_str() : green.c_str(), p.x, 30, PackArgb(255, 255, 255, 0), kFontSlot);
    };
    ASSERT_TRUE(Frames(2));
    uint64_t rendered = engine.fonts().rendered();
    ASSERT_TRUE(Frames(4));
    EXPECT_EQ(engine.fonts().rendered(), rendered) << p.x << ": the two texts evicted each other";
    // Two images at most a glyph wider than the space, and a line's height.
    EXPECT_LE(engine.fonts().cached_bytes(), size_t{2} * ((800 + 2 * 16) * s) * (24 * s) * 4) << p.x;
    Ink ink = InkOf(window);
    if (p.left > p.right) {
      EXPECT_EQ(ink.count, 0) << p.x;
      continue;
    }
    EXPECT_LE(ink.left, (p.left + 2) * s) << p.x;
    EXPECT_GE(ink.right, (p.right - 2) * s) << p.x;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, TextPlaceTest, ::testing::Values(1, 2));

// However long a text is, only its start is read. This one has no
// terminating NUL and runs up to memory that cannot be read, where reading
// the whole of any longer text would stop the test. The space has 800
// columns, and no character is narrower than one.
TEST_F(EngineTest, ATextIsReadOnlyAsFarAsItCanShow) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t characters = 800 + 1;
  const size_t pages = (characters * 2 + page - 1) / page;
  auto *memory = static_cast<char *>(
      mmap(nullptr, (pages + 1) * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(memory, MAP_FAILED);
  ASSERT_EQ(mprotect(memory + pages * page, page, PROT_NONE), 0); // a fault past the end
  char *text = memory + pages * page - characters * 2;
  for (size_t i = 0; i < characters; ++i) {
    text[2 * i] = '\xBA', text[2 * i + 1] = '\xEC'; // 红
  }
  draw = [text](kv2d::Engine &e) { e.DrawText(text, 0, 30, PackArgb(255, 255, 255, 0), kFontSlot); };
  ASSERT_TRUE(Frames());
  Ink ink = InkOf(window);
  EXPECT_LE(ink.left, 2);
  EXPECT_GE(ink.right, 797);
  munmap(memory, (pages + 1) * page);
}

// The rasterizer's own ways of blending give, pixel for pixel, what the
// plainer way gives: a tinted text what SDL's blit gives, and a translucent
// fill over a large area what it gives over small ones. The ground holds
// every value of each channel.
SDL_Surface *Ground(int w, int h) {
  SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      static_cast<uint32_t *>(s->pixels)[y * (s->pitch / 4) + x] = static_cast<uint32_t>((x * 7 + y) & 255) << 16 |
                                                                   static_cast<uint32_t>((x + y * 5) & 255) << 8 |
                                                                   static_cast<uint32_t>((x * 3 + y * 11) & 255);
    }
  }
  return s;
}

bool SamePixels(SDL_Surface *a, SDL_Surface *b) {
  for (int y = 0; y < a->h; ++y) {
    if (std::memcmp(static_cast<uint8_t *>(a->pixels) + y * a->pitch, static_cast<uint8_t *>(b->pixels) + y * b->pitch,
                    static_cast<size_t>(a->w) * 4) != 0) {
      return false;
    }
  }
  return true;
}

TEST(Rasterizer, TintedTextBlendsAsSdlsBlit) {
  // Every alpha with assorted colours, as a text image is (straight ARGB).
  SDL_Surface *text = SDL_CreateRGBSurfaceWithFormat(0, 64, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int i = 0; i < 64 * 16; ++i) {
    uint32_t a = static_cast<uint32_t>(i) & 255, c = static_cast<uint32_t>(i * 37);
    static_cast<uint32_t *>(text->pixels)[i] = a << 24 | (c & 0xFFFFFF);
  }
  kv2d::TextImageRef image = std::make_shared<const kv2d::TextImage>(text);
  const Rgba tints[] = {{255, 0, 0, 255},    {10, 200, 30, 128},   {0, 0, 0, 1},
                        {255, 255, 254, 77}, {255, 255, 255, 255}, {255, 255, 255, 90}};
  for (const Rgba &tint : tints) {
    for (SDL_Rect limit : {SDL_Rect{0, 0, 100, 40}, SDL_Rect{13, 5, 30, 7}}) {
      SDL_Surface *ours = Ground(100, 40), *sdls = Ground(100, 40);
      kv2d::Command c;
      c.kind = kv2d::Command::Kind::kText;
      c.area = SDL_Rect{7, 3, 64, 16};
      c.clip = SDL_Rect{0, 0, 100, 40};
      c.colours[0] = PackArgb(tint.a, tint.r, tint.g, tint.b);
      c.text = image;
      kv2d::DrawCommand(ours, c, limit);
      SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_BLEND);
      SDL_SetSurfaceColorMod(text, tint.r, tint.g, tint.b);
      SDL_SetSurfaceAlphaMod(text, tint.a);
      SDL_SetClipRect(sdls, &limit);
      SDL_Rect place = c.area;
      SDL_BlitSurface(text, nullptr, sdls, &place);
      EXPECT_TRUE(SamePixels(ours, sdls)) << "tint " << int{tint.r} << "," << int{tint.g} << "," << int{tint.b}
                                          << " alpha " << int{tint.a} << ", limit width " << limit.w;
      SDL_FreeSurface(ours);
      SDL_FreeSurface(sdls);
    }
  }
}

TEST(Rasterizer, ATranslucentFillIsTheSameOverAnyArea) {
  for (int32_t colour : {PackArgb(128, 255, 255, 255), PackArgb(1, 0, 0, 0), PackArgb(254, 12, 200, 99)}) {
    SDL_Surface *whole = Ground(256, 64), *pieces = Ground(256, 64);
    kv2d::Command c;
    c.kind = kv2d::Command::Kind::kFill;
    c.clip = SDL_Rect{0, 0, 256, 64};
    std::fill(std::begin(c.colours), std::end(c.colours), colour);
    c.area = SDL_Rect{0, 0, 256, 64};
    kv2d::DrawCommand(whole, c, c.clip);
    for (int y = 0; y < 64; y += 2) {
      c.area = SDL_Rect{0, y, 256, 2}; // 512 pixels each
      kv2d::DrawCommand(pieces, c, c.clip);
    }
    EXPECT_TRUE(SamePixels(whole, pieces)) << std::hex << colour;
    SDL_FreeSurface(whole);
    SDL_FreeSurface(pieces);
  }
}

TEST(TextCache, StaysBoundedAndKeepsImagesInUse) {
  ASSERT_EQ(TTF_Init(), 0);
  {
    kv2d::Fonts fonts;
    fonts.Attach(nullptr, 1, 800);
    ASSERT_TRUE(fonts.Load(kFontSlot, "\xE9\xBB\x91\xE4\xBD\x93")); // 黑体, UTF-8
    kv2d::TextImageRef first = fonts.Render(kFontSlot, "0", kv2d::Encoding::kUtf8, 0).image;
    ASSERT_TRUE(first);
    EXPECT_EQ(fonts.Render(kFontSlot, "0", kv2d::Encoding::kUtf8, 0).image, first); // drawn once
    for (size_t i = 1; i < kv2d::Fonts::kMaxEntries + 100; ++i) {
      fonts.Render(kFontSlot, std::to_string(i), kv2d::Encoding::kUtf8, 0);
    }
    EXPECT_LE(fonts.cached_count(), kv2d::Fonts::kMaxEntries);
    // Evicted, but a frame that still shows it keeps it whole.
    EXPECT_NE(fonts.Render(kFontSlot, "0", kv2d::Encoding::kUtf8, 0).image, first);
    EXPECT_GT(first->width(), 0);
    EXPECT_NE(first->surface()->pixels, nullptr);
  }
  TTF_Quit();
}

} // namespace
} // namespace kv2d_test
