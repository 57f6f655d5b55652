/*
 * Tests SkBitmap's pixel sharing and reference counts, stride padding, colour filling in both
 * formats, external pixels and allocation without a configuration.
 */
#include "gfx_kit/sk_bitmap.h"

#include <gtest/gtest.h>

#include "gfx_kit/sk_pixel_ref.h"

TEST(SkBitmapTest, CopiesSharePixels) {
  SkBitmap a;
  a.setConfig(SkBitmap::kARGB_8888_Config, 3, 2);
  ASSERT_TRUE(a.allocPixels());
  SkBitmap b = a;
  EXPECT_EQ(a.getPixels(), b.getPixels());
  EXPECT_EQ(a.pixelRef(), b.pixelRef());
  // One reference for each of the two bitmaps.
  EXPECT_EQ(2, a.pixelRef()->getRefCnt());
  b.eraseARGB(255, 1, 2, 3);
  // Alpha 255 leaves the channels unchanged when premultiplied, and the write through b shows in
  // a.
  EXPECT_EQ(0xFF010203u, *a.getAddr32(2, 1));
  b.reset();
  // reset gives back b's reference only.
  EXPECT_EQ(1, a.pixelRef()->getRefCnt());
  EXPECT_TRUE(b.isNull());
  EXPECT_TRUE(b.empty());
}

TEST(SkBitmapTest, NewPixelsAreZeroAndEraseColorPremultiplies) {
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, 2, 2);
  ASSERT_TRUE(bitmap.allocPixels());
  EXPECT_EQ(0u, *bitmap.getAddr32(1, 1));
  // 2 pixels × 4 bytes, already a multiple of 4.
  EXPECT_EQ(8u, bitmap.rowBytes());
  EXPECT_FALSE(bitmap.isOpaque());
  bitmap.eraseARGB(128, 255, 100, 1);
  // round(255·128/255) = 128, round(100·128/255) = 50, round(1·128/255) = 1.
  EXPECT_EQ(0x80803201u, *bitmap.getAddr32(0, 0));
}

TEST(SkBitmapTest, Rgb565RowsArePaddedToFourBytesAndTruncate) {
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kRGB_565_Config, 3, 2);
  EXPECT_EQ(8u, bitmap.rowBytes());
  EXPECT_TRUE(bitmap.isOpaque());
  ASSERT_TRUE(bitmap.allocPixels());
  bitmap.eraseColor(SkColorSetRGB(0x12, 0x34, 0x56));
  // 0x12>>3 = 2, 0x34>>2 = 13, 0x56>>3 = 10, packed as 2<<11 | 13<<5 | 10 = 4522.
  EXPECT_EQ((0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3), *bitmap.getAddr16(2, 1));
}

TEST(SkBitmapTest, ExternalPixelsAreNotFreedAndLocksCount) {
  uint16_t pixels[4] = {1, 2, 3, 4};
  {
    SkBitmap bitmap;
    // An explicit stride of 4 holds two 16-bit pixels per row, so (1,1) is the fourth element.
    bitmap.setConfig(SkBitmap::kRGB_565_Config, 2, 2, 4);
    bitmap.setPixels(pixels);
    bitmap.lockPixels();
    EXPECT_EQ(1, bitmap.pixelRef()->getLockCount());
    EXPECT_EQ(4, *bitmap.getAddr16(1, 1));
    bitmap.unlockPixels();
    EXPECT_EQ(0, bitmap.pixelRef()->getLockCount());
  }
  // After the bitmap is gone the caller's array is still there and unchanged.
  EXPECT_EQ(3, pixels[2]);
}

TEST(SkBitmapTest, AllocationOfAnUnconfiguredBitmapFails) {
  SkBitmap bitmap;
  // kNo_Config fails before any allocation.
  EXPECT_FALSE(bitmap.allocPixels());
}
