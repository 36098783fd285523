// The message box's line wrapping, with the CJK font the box uses.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/linux/box_drawing.h"
#include "linux_desktop/cjk_font.h"

namespace {

int Width(TTF_Font *font, const std::string &text) {
  int width = 0, height = 0;
  TTF_SizeUTF8(font, text.c_str(), &width, &height);
  return width;
}

TEST(BoxWrapping, BreaksChineseAnywhereButBeforeClosingPunctuationAndLatinBetweenWords) {
  linux_desktop::FontFace face = linux_desktop::FindCjkFont("sans-serif");
  // The tests' own fonts (tests/test_fonts.cmake) include one.
  ASSERT_TRUE(face.has_cjk) << "no font with Chinese: the tests' Chinese font is missing (package fonts-wqy-zenhei)";
  ASSERT_EQ(TTF_Init(), 0);
  TTF_Font *font = TTF_OpenFontIndex(face.path.c_str(), 16, face.index);
  ASSERT_NE(font, nullptr);

  struct Case {
    std::string text;
    std::string as_wide_as; // the limit: the width of this text
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", "颜", {""}},
      {"复制颜色", "复制颜色", {"复制颜色"}},
      {"复制颜色", "复制颜", {"复制颜", "色"}},
      {"复制颜色", "复制", {"复制", "颜色"}},
      // The exclamation mark goes down with the character before it.
      {"已复制到剪贴板！", "已复制到剪贴板", {"已复制到剪贴", "板！"}},
      {"无法加载引擎库，请重新安装。", "无法加载引擎库", {"无法加载引擎", "库，请重新安", "装。"}},
      // A Latin word goes down whole; the space before it is dropped.
      {"引擎 Kelvaran 2D", "Kelvaran 2D", {"引擎", "Kelvaran 2D"}},
      {"Kelvaran 2D NOC.so", "Kelvaran 2D", {"Kelvaran 2D", "NOC.so"}},
      // A word wider than a line breaks between characters.
      {"abcdefghij", "abcde", {"abcde", "fghij"}},
      // A character wider than the line still takes a line of its own.
      {"颜色", "i", {"颜", "色"}},
      // Line breaks end lines, an empty paragraph is an empty line.
      {"复制\n颜色", "复制颜色", {"复制", "颜色"}},
      {"复制\r\n\r\n颜色", "复制颜色", {"复制", "", "颜色"}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(WrapText(font, c.text, Width(font, c.as_wide_as)), c.lines)
        << "\"" << c.text << "\" as wide as \"" << c.as_wide_as << "\"";
  }
  TTF_CloseFont(font);
  TTF_Quit();
}

} // namespace
