// The shared desktop library: GBK to UTF-8, the desktop's scale, the CJK font.
#include <SDL_ttf.h>
#include <errno.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <string>

#include "linux_desktop/cjk_font.h"
#include "linux_desktop/desktop_scale.h"
#include "linux_desktop/gbk_text.h"

namespace {

TEST(GbkToUtf8, ConvertsAndReplacesBadBytes) {
  struct Case {
    const char *gbk;
    const char *utf8;
  };
  const Case cases[] = {
      {"", ""},
      {"Vorhel 2D", "Vorhel 2D"},
      {"\xd1\xd5\xc9\xab\xd1\xa1\xd4\xf1\xc6\xf7", "颜色选择器"},
      {"\xa3\xa1", "！"},
      // a byte that starts no character, between two good ones
      {"\xd1\xd5\xff\xc9\xab", "颜\uFFFD色"},
      // a lead byte whose trail is not a trail byte: the trail survives
      {"\xd1 x", "\uFFFD x"},
      // a lead byte cut off by the end of the text
      {"ab\xd1", "ab\uFFFD"},
      // a four-byte sequence of the larger code page is not GBK
      {"\x81\x30\x81\x30", "\uFFFD0\uFFFD0"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(linux_desktop::GbkToUtf8(c.gbk), c.utf8) << "for " << testing::PrintToString(std::string(c.gbk));
  }
}

TEST(GbkToUtf8, KeepsGoingPastManyBadBytesInALongText) {
  std::string gbk;
  std::string expected;
  for (int i = 0; i < 400; ++i) {
    gbk += "\xd1\xd5\xff";
    expected += "颜\uFFFD";
  }
  EXPECT_EQ(linux_desktop::GbkToUtf8(gbk), expected);
}

// The C library's own GBK converter, as the picker once used it: the
// reference the table-driven conversion is held to.
std::string ReferenceGbkToUtf8(std::string_view gbk) {
  std::string utf8;
  iconv_t converter = iconv_open("UTF-8", "GBK");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "no GBK converter";
    return utf8;
  }
  char *in = const_cast<char *>(gbk.data());
  size_t in_left = gbk.size();
  char buffer[256];
  while (in_left > 0) {
    char *out = buffer;
    size_t out_left = sizeof buffer;
    size_t result = iconv(converter, &in, &in_left, &out, &out_left);
    utf8.append(buffer, static_cast<size_t>(out - buffer));
    if (result != static_cast<size_t>(-1) || errno == E2BIG) {
      continue;
    }
    utf8 += "\xEF\xBF\xBD";
    ++in;
    --in_left;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(converter);
  return utf8;
}

TEST(GbkToUtf8, AgreesWithTheCLibrarysConverter) {
  // Every byte alone, every pair of bytes, and pairs between ASCII.
  for (int a = 0; a < 256; ++a) {
    std::string one(1, static_cast<char>(a));
    ASSERT_EQ(linux_desktop::GbkToUtf8(one), ReferenceGbkToUtf8(one)) << a;
    std::string pairs;
    for (int b = 0; b < 256; ++b) {
      pairs += static_cast<char>(a);
      pairs += static_cast<char>(b);
      pairs += 'x';
    }
    ASSERT_EQ(linux_desktop::GbkToUtf8(pairs), ReferenceGbkToUtf8(pairs)) << "lead " << a;
  }
  // Runs of random bytes, mostly from the upper half.
  uint32_t seed = 12345;
  for (int n = 0; n < 2000; ++n) {
    std::string text;
    for (int i = 0; i < 40; ++i) {
      seed = seed * 1103515245u + 12345u;
      int byte = static_cast<int>(seed >> 16 & 0xFF);
      text += static_cast<char>(byte % 5 == 0 ? byte & 0x7F : byte | 0x80);
    }
    ASSERT_EQ(linux_desktop::GbkToUtf8(text), ReferenceGbkToUtf8(text)) << testing::PrintToString(text);
  }
}

TEST(DesktopScale, ComesFromXftDpi) {
  struct Case {
    const char *resources;
    int scale;
  };
  const Case cases[] = {
      {nullptr, 1},
      {"", 1},
      {"Xft.antialias:\t1\n", 1},
      {"Xft.dpi:\t96\n", 1},
      {"Xft.dpi:\t192\n", 2},
      {"Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2},
      {"Xft.dpi: 288", 3},
      {"Xft.dpi:\t384 \n", 4},
      {"Xft.dpi:\t96.0\n", 1},
      {"Xft.dpi:\t120\n", 1},   // 1.25 rounds down
      {"Xft.dpi:\t144\n", 2},   // 1.5 rounds up
      {"Xft.dpi:\t431.9\n", 4}, // the largest the desktop may ask for
      {"Xft.dpi:\t48\n", 1},    // never below 1
      {"Xft.dpi:\t0\n", 1},
      {"Xft.dpi:\t.5\n", 1},
      // Past the range: ignored, not cut down.
      {"Xft.dpi:\t432\n", 1},
      {"Xft.dpi:\t768\n", 1},
      {"Xft.dpi:\t1000000000\n", 1},
      {"Xft.dpi:\t1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000\n",
       1},
      // Only plain decimal numbers are read.
      {"Xft.dpi:\t0x180\n", 1},
      {"Xft.dpi:\t1e9\n", 1},
      {"Xft.dpi:\t1e300\n", 1},
      {"Xft.dpi:\t1.92e2\n", 1},
      {"Xft.dpi:\t+192\n", 1},
      {"Xft.dpi:\t-192\n", 1},
      {"Xft.dpi:\tinf\n", 1},
      {"Xft.dpi:\tnan\n", 1},
      {"Xft.dpi:\tlarge\n", 1},
      {"Xft.dpi:\t192 dpi\n", 1},
      {"Xft.dpi:\t1.9.2\n", 1},
      {"Xft.dpi:\t.\n", 1},
      {"Xft.dpi:\t\n", 1},
      {"Xft.dpix:\t192\n", 1},
      {"Xft.dpi\t192\n", 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(linux_desktop::ScaleFromResources(c.resources), c.scale)
        << "for " << (c.resources == nullptr ? "null" : testing::PrintToString(std::string(c.resources)));
  }
}

TEST(DesktopScale, NeverMakesTheWindowLargerThanTheWorkArea) {
  struct Case {
    int scale, work_width, work_height, fitting;
  };
  const Case cases[] = {
      {1, 1920, 1080, 1}, {2, 3840, 2160, 2}, {4, 3840, 2160, 3}, // 3200 by 2400 would not fit; 2400 by 1800 does
      {2, 1920, 1080, 1}, {2, 1600, 1200, 2}, {2, 1599, 1200, 1},
      {2, 1600, 1199, 1}, {3, 1024, 768, 1},  {1, 640, 480, 1}, // never below 1
      {4, 0, 0, 4},                                             // no work area known
  };
  for (const Case &c : cases) {
    EXPECT_EQ(linux_desktop::FittingScale(c.scale, 800, 600, c.work_width, c.work_height), c.fitting)
        << "scale " << c.scale << " in " << c.work_width << "x" << c.work_height;
  }
}

bool AnyChineseFontInstalled() {
  FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(":lang=zh-cn"));
  FcObjectSet *objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
  bool any = fonts != nullptr && fonts->nfont > 0;
  if (fonts != nullptr) {
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return any;
}

// The face names the program and its boxes ask for; a plain fontconfig match
// sends the first two to a font without Chinese.
class CjkFont : public testing::TestWithParam<const char *> {};

TEST_P(CjkFont, IsAReadableFileWithTheTitlesGlyphs) {
  // The tests' own fonts (tests/test_fonts.cmake) include one.
  ASSERT_TRUE(AnyChineseFontInstalled()) << "no font for lang=zh-cn: the tests' Chinese font is missing "
                                            "(package fonts-wqy-zenhei)";
  linux_desktop::FontFace face = linux_desktop::FindCjkFont(GetParam());
  ASSERT_TRUE(face.has_cjk);
  ASSERT_EQ(access(face.path.c_str(), R_OK), 0) << face.path;

  // Checked through the font itself, face by face, not through fontconfig.
  ASSERT_EQ(TTF_Init(), 0);
  TTF_Font *font = TTF_OpenFontIndex(face.path.c_str(), 16, face.index);
  ASSERT_NE(font, nullptr) << face.path << " face " << face.index;
  for (Uint32 c : {0x989Cu, 0x8272u, 0x9009u, 0x62E9u, 0x5668u}) { // 颜色选择器
    EXPECT_NE(TTF_GlyphIsProvided32(font, c), 0) << std::hex << c;
  }
  TTF_CloseFont(font);
  TTF_Quit();
}

INSTANTIATE_TEST_SUITE_P(FaceNames, CjkFont, testing::Values("黑体", "SimHei", "sans-serif", "No Such Face"));

} // namespace
