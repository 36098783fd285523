/*
 * Fills the swatch hit list three times, clearing it before each pass, and checks that the 49
 * appended records read back by index in append order, unchanged.
 */
#include <gtest/gtest.h>

#include "each_frame/swatch_hit_list.h"

namespace {

TEST(SwatchHitList, HoldsCopiesInOrderAndClearsBetweenPasses) {
  CreateSwatchHitList();
  EXPECT_EQ(SwatchCount(), 0);
  for (int pass = 0; pass < 3; ++pass) {
    ClearSwatchHitList();
    SwatchRect swatch = {0, 0, 0, 0, 0};
    for (int i = 0; i < 49; ++i) {
      // Each field differs by index and pass, so a stale or reordered entry fails.
      swatch = {i, pass, i + 40, pass + 40, i * 7};
      AppendSwatch(&swatch);
      swatch.left = -1; // the caller's record is its own
    }
    ASSERT_EQ(SwatchCount(), 49);
    for (int i = 0; i < 49; ++i) {
      const SwatchRect *entry = SwatchAt(i);
      EXPECT_EQ(entry->left, i);
      EXPECT_EQ(entry->top, pass);
      EXPECT_EQ(entry->right, i + 40);
      EXPECT_EQ(entry->colour, i * 7);
    }
  }
  ReleaseSwatchHitList();
  ReleaseSwatchHitList(); // a second release is harmless
}

} // namespace
