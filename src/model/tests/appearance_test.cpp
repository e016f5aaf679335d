/*
 * Pins how font class names, alignment numbers and lengths turn into what a host draws with.
 */
#include "model/appearance.h"

#include <gtest/gtest.h>

namespace orlenta::runtime {
namespace {

TEST(Appearance, FontClassesAndAlignments) {
  EXPECT_EQ(fontClass("LSU18")->points, 18);
  EXPECT_TRUE(fontClass("LSU18")->bold);
  EXPECT_FALSE(fontClass("LSU"));
  EXPECT_FALSE(fontClass("LSU1x"));
  EXPECT_FALSE(fontClass("Arial12"));
  EXPECT_EQ(alignment(2).align, HorizontalAlign::Centre);
  EXPECT_FALSE(alignment(2).rightToLeft);
  EXPECT_EQ(alignment(3).align, HorizontalAlign::Left);
  EXPECT_TRUE(alignment(4).rightToLeft);
  // A number outside the known ones falls back to Left.
  EXPECT_EQ(alignment(9).align, HorizontalAlign::Left);
  // 2235 / 15 = 149; a divisor of 0 gives 0.
  EXPECT_EQ(pixels(2235, 15), 149);
  EXPECT_EQ(pixels(19200, 15), 1280);
  EXPECT_EQ(pixels(100, 0), 0);
}
}  // namespace
}  // namespace orlenta::runtime
