/*
 * Checks that pre and post operations apply in the right order, that quarter turns map exactly and
 * invert, and that mapRect returns bounds when the scale is negative.
 */
#include "gfx_kit/sk_matrix.h"

#include <gtest/gtest.h>

TEST(SkMatrixTest, PreAndPostOperationsCompose) {
  SkMatrix m;
  m.setScale(2, 3);
  m.preTranslate(-1, -2);   // applies first
  m.postTranslate(10, 20);  // applies last
  SkPoint p;
  m.mapXY(1, 2, &p);
  EXPECT_FLOAT_EQ(10, p.fX);
  EXPECT_FLOAT_EQ(20, p.fY);
  m.mapXY(2, 3, &p);
  EXPECT_FLOAT_EQ(12, p.fX);
  EXPECT_FLOAT_EQ(23, p.fY);
  EXPECT_FLOAT_EQ(8, m.getTranslateX());
  EXPECT_FLOAT_EQ(14, m.getTranslateY());
}

TEST(SkMatrixTest, QuarterTurnIsExactAndInverts) {
  SkMatrix m;
  m.setRotate(90);
  SkPoint p;
  m.mapXY(1, 0, &p);
  EXPECT_EQ(0, p.fX);
  EXPECT_EQ(1, p.fY);
  EXPECT_FALSE(m.rectStaysRect());
  SkMatrix inverse;
  ASSERT_TRUE(m.invert(&inverse));
  inverse.mapXY(0, 1, &p);
  EXPECT_FLOAT_EQ(1, p.fX);
  EXPECT_NEAR(0, p.fY, 1e-6);
  SkMatrix singular;
  singular.setScale(0, 1);
  EXPECT_FALSE(singular.invert(&inverse));
}

// x' = −x + 5 and y' = 2y + 7, so x from 1 to 3 maps to 4 down to 2, and y from 1 to 2 maps to 9
// through 11; the flip swaps left and right, and mapRect sorts them back.
TEST(SkMatrixTest, MapRectGivesBounds) {
  SkMatrix m;
  m.setTranslate(5, 7);
  m.preScale(-1, 2);
  SkRect r;
  m.mapRect(&r, SkRect::MakeLTRB(1, 1, 3, 2));
  EXPECT_EQ(SkRect::MakeLTRB(2, 9, 4, 11), r);
}
