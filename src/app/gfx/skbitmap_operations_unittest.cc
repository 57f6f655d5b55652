/*
 * Checks the blend's truncation and pass-through cases, and the masked composite's tiling, cut-out
 * and half-mask values, on tiny solid bitmaps.
 */
#include "app/gfx/skbitmap_operations.h"

#include <gtest/gtest.h>

#include "gfx_kit/sk_bitmap_test_util.h"

TEST(SkBitmapOperationsTest, BlendTakesTheIntegerPartPerChannel) {
  SkBitmap black = SolidBitmap(2, 1, SK_ColorBLACK);
  SkBitmap white = SolidBitmap(2, 1, SK_ColorWHITE);
  SkBitmap half = SkBitmapOperations::CreateBlendedBitmap(black, white, 0.5);
  EXPECT_EQ(0xFF7F7F7Fu, *half.getAddr32(1, 0));
  // Equal pixel pointers show that near-zero and near-one alphas return the input without copying.
  EXPECT_EQ(black.getPixels(),
            SkBitmapOperations::CreateBlendedBitmap(black, white, 0.001).getPixels());
  EXPECT_EQ(white.getPixels(),
            SkBitmapOperations::CreateBlendedBitmap(black, white, 0.999).getPixels());
}

TEST(SkBitmapOperationsTest, MaskedBitmapTilesTheImageUnderTheMask) {
  SkBitmap image = SolidBitmap(1, 1, SK_ColorTRANSPARENT);
  *image.getAddr32(0, 0) = 0xFF0000FF;  // opaque blue
  SkBitmap mask = SolidBitmap(3, 1, SK_ColorWHITE);
  *mask.getAddr32(1, 0) = 0;           // cut out
  *mask.getAddr32(2, 0) = 0x80808080;  // half
  SkBitmap out = SkBitmapOperations::CreateMaskedBitmap(SK_ColorRED, image, mask);
  EXPECT_EQ(3, out.width());
  // A mask alpha of 255 over an opaque image lets the image pixel pass unchanged.
  EXPECT_EQ(0xFF0000FFu, *out.getAddr32(0, 0));
  // A mask alpha of 0 zeroes every channel.
  EXPECT_EQ(0u, *out.getAddr32(1, 0));
  // int(255 × 128/255) = 128 for alpha and blue.
  EXPECT_EQ(0x80000080u, *out.getAddr32(2, 0));
  // A transparent image shows the colour.
  SkBitmap clear = SolidBitmap(2, 2, SK_ColorTRANSPARENT);
  SkBitmap shown = SkBitmapOperations::CreateMaskedBitmap(0xFF00FF00, clear, mask);
  // An image alpha of 0 makes each colour channel the pure colour, and the colour's alpha of 255
  // sets the alpha.
  EXPECT_EQ(0xFF00FF00u, *shown.getAddr32(0, 0));
}
