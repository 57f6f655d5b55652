/*
 * Checks each routine Over8888To565Routines returns in two ways: pixel for pixel against pixman's
 * own OVER composite, and for writing nothing outside the run it is given.
 */
#include "gfx_kit/sk_blend_row.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <vector>

namespace {

// Every source alpha × every source channel value (premultiplied or not) ×
// every 565 destination channel value, composited by each routine in runs of
// every width from 1 to 40, against pixman compositing the same pixels.
TEST(BlendRowTest, EveryRoutineGivesPixmansPixels) {
  const int kSize = 256;
  std::vector<uint32_t> src(kSize * kSize);
  // Row a holds alpha a; the red, green and blue channels derive from the column c in three
  // different ways, so they vary apart from one another.
  for (int a = 0; a < kSize; ++a)
    for (int c = 0; c < kSize; ++c)
      src[a * kSize + c] = (static_cast<uint32_t>(a) << 24) | (c << 16) | ((c ^ 0x5A) << 8) |
                           (255 - c);
  pixman_image_t* source =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, src.data(), kSize * 4);
  for (unsigned k = 0; k < 64; ++k) {
    // Between them the 64 destinations hold every 5-bit and 6-bit channel value.
    const uint16_t fill = static_cast<uint16_t>(((k % 32) << 11) | (k << 5) | ((k * 7) % 32));
    std::vector<uint16_t> want(kSize * kSize, fill);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_r5g6b5, kSize, kSize,
                                 reinterpret_cast<uint32_t*>(want.data()), kSize * 2);
    // pixman composites the whole image in one call, giving the expected pixels in `want`.
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, 0, 0, kSize,
                             kSize);
    pixman_image_unref(target);
    for (sk_blend_row::Over8888To565Routine over : sk_blend_row::Over8888To565Routines()) {
      std::vector<uint16_t> got(kSize * kSize, fill);
      // The run width changes with k, so wide-lane routines see both short rows that take their
      // narrower fallbacks and long rows whose overlapping last block is exercised.
      const int width = 1 + static_cast<int>(k % 40);
      for (int row = 0; row < kSize; ++row)
        for (int x = 0; x < kSize; x += width)
          over(&got[row * kSize + x], &src[row * kSize + x], std::min(width, kSize - x));
      int mismatches = 0;
      for (int i = 0; i < kSize * kSize; ++i) {
        // Only the first five mismatches are printed; all of them are counted.
        if (got[i] != want[i] && ++mismatches <= 5)
          ADD_FAILURE() << "source 0x" << std::hex << src[i] << " over 0x" << fill << ": 0x"
                        << got[i] << " instead of 0x" << want[i];
      }
      EXPECT_EQ(0, mismatches);
    }
  }
  pixman_image_unref(source);
}

TEST(BlendRowTest, RunsTouchOnlyTheirOwnPixels) {
  for (sk_blend_row::Over8888To565Routine over : sk_blend_row::Over8888To565Routines()) {
    // Counts 0 through 35 cover empty runs, runs shorter than every lane width and runs that are
    // not whole multiples of it; an opaque white source always gives 0xFFFF, so any other changed
    // pixel shows up.
    for (int count = 0; count <= 35; ++count) {
      std::vector<uint16_t> row(48, 0x1234);
      std::vector<uint32_t> src(48, 0xFFFFFFFFu);
      over(&row[5], &src[5], count);
      for (int i = 0; i < 48; ++i)
        EXPECT_EQ(i >= 5 && i < 5 + count ? 0xFFFF : 0x1234, row[i]) << count << " at " << i;
    }
  }
}

}  // namespace
