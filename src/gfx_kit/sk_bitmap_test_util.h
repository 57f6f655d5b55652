// Bitmaps for the tests of what draws them.
#ifndef WUZO_GFX_KIT_SK_BITMAP_TEST_UTIL_H_
#define WUZO_GFX_KIT_SK_BITMAP_TEST_UTIL_H_

#include <gtest/gtest.h>

#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_types.h"

// A `width` × `height` ARGB8888 bitmap filled with `color`.
inline SkBitmap SolidBitmap(int width, int height, SkColor color) {
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, width, height);
  EXPECT_TRUE(bitmap.allocPixels());
  bitmap.eraseColor(color);
  return bitmap;
}

#endif  // WUZO_GFX_KIT_SK_BITMAP_TEST_UTIL_H_
