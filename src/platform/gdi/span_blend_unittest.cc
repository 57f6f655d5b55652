#include "platform/gdi/span_blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gdi/gdi_surface.h"

namespace {

// One pixel at a time, the way glyphs were first blended; every routine must
// give the very same pixels.
uint16_t ReferenceBlend565(uint16_t p, unsigned r, unsigned g, unsigned b, unsigned a) {
  if (a == 0) return p;
  unsigned dr, dg, db;
  platform::UnpackRgb565(p, &dr, &dg, &db);
  return platform::PackRgb565((r * a + dr * (255 - a) + 127) / 255,
                              (g * a + dg * (255 - a) + 127) / 255,
                              (b * a + db * (255 - a) + 127) / 255);
}

// 64 pixels that between them hold every 5-bit red and blue and every 6-bit
// green value.
std::vector<uint16_t> EveryChannelValue() {
  std::vector<uint16_t> pixels;
  for (unsigned k = 0; k < 64; ++k)
    pixels.push_back(static_cast<uint16_t>(((k % 32) << 11) | (k << 5) | ((k * 7) % 32)));
  return pixels;
}

// Every colour channel value × every destination channel value × every
// coverage, blended as masks of every width from 1 to 40 (scalar pixels,
// whole lanes and overlapping last lanes), rows one pixel row each.
TEST(SpanBlendTest, EveryRoutineGivesThePixelsOfTheOnePixelFormula) {
  const std::vector<uint16_t> dst_values = EveryChannelValue();
  std::vector<uint8_t> coverage(256);
  for (int a = 0; a < 256; ++a) coverage[a] = static_cast<uint8_t>(a);
  for (platform::BlendMask565Routine blend : platform::BlendMask565Routines()) {
    int mismatches = 0;
    for (unsigned c = 0; c < 256; ++c) {
      const unsigned r = c, g = c ^ 0x5A, b = 255 - c;
      const platform::BlendColor color(r, g, b);
      for (size_t k = 0; k < dst_values.size(); ++k) {
        std::vector<uint16_t> row(256, dst_values[k]);
        const int width = 1 + static_cast<int>((c + k) % 40);
        for (int i = 0; i < 256; i += width) {
          const platform::CoverageMask mask{&coverage[i], 0, std::min(width, 256 - i), 1};
          blend(reinterpret_cast<uint8_t*>(&row[i]), 0, mask, color);
        }
        for (unsigned a = 0; a < 256; ++a) {
          uint16_t want = ReferenceBlend565(dst_values[k], r, g, b, a);
          if (row[a] != want && ++mismatches <= 5)
            ADD_FAILURE() << "colour " << r << "," << g << "," << b << " over 0x" << std::hex
                          << dst_values[k] << " at coverage " << std::dec << a << ": 0x"
                          << std::hex << row[a] << " instead of 0x" << want;
        }
      }
    }
    EXPECT_EQ(0, mismatches);
  }
}

// A 2-D mask lands on its own rectangle of a larger surface, row strides
// apart, and nowhere else.
TEST(SpanBlendTest, MasksTouchOnlyTheirOwnRectangle) {
  const platform::BlendColor white(255, 255, 255);
  for (platform::BlendMask565Routine blend : platform::BlendMask565Routines()) {
    for (int width = 1; width <= 35; ++width) {
      const int kStride = 48;
      std::vector<uint16_t> surface(kStride * 6, 0x1234);
      std::vector<uint8_t> coverage(64 * 3, 255);
      const platform::CoverageMask mask{coverage.data(), 64, width, 3};
      blend(reinterpret_cast<uint8_t*>(&surface[2 * kStride + 5]), kStride * 2, mask, white);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < kStride; ++x) {
          bool inside = y >= 2 && y < 5 && x >= 5 && x < 5 + width;
          EXPECT_EQ(inside ? 0xFFFF : 0x1234, surface[y * kStride + x]) << width << " at " << x
                                                                         << "," << y;
        }
    }
  }
}

// Masks of every width from 1 to 40, three rows high, with coverage 0, 255
// and between, over rows that hold only the background, rows where one pixel
// differs and rows of other colours: every routine that copies the pixels
// blended over the background gives the pixels of the one-pixel formula.
TEST(SpanBlendTest, CopyingOverTheBackgroundGivesThePixelsOfBlending) {
  const uint16_t backgrounds[] = {0xFFFF, 0x0000, 0x8410, 0x1234};
  const platform::BlendColor colors[] = {{0, 0, 0}, {255, 255, 255}, {0x33, 0x33, 0x33},
                                         {200, 17, 90}};
  const std::vector<uint16_t> others = EveryChannelValue();
  for (platform::BlendMask565SolidRoutine blend : platform::BlendMask565SolidRoutines()) {
    int mismatches = 0;
    for (uint16_t background : backgrounds) {
      for (const platform::BlendColor& color : colors) {
        for (int width = 1; width <= 40; ++width) {
          const int kRows = 3;
          std::vector<uint8_t> coverage(width * kRows);
          for (size_t i = 0; i < coverage.size(); ++i)
            coverage[i] = static_cast<uint8_t>(i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : i * 37);
          // The mask blended over the background, one pixel at a time.
          std::vector<uint16_t> solid(coverage.size());
          for (size_t i = 0; i < solid.size(); ++i)
            solid[i] = ReferenceBlend565(background, color.r, color.g, color.b, coverage[i]);
          for (int pattern = 0; pattern < 4; ++pattern) {
            // Row 0 holds the background alone; row 1 the background but for
            // one pixel (pattern 1) or everywhere (pattern 2); row 2 others,
            // except in pattern 3 where every row holds the background.
            std::vector<uint16_t> dst(width * kRows, background);
            if (pattern == 1) dst[width + width / 2] = others[width];
            for (int x = 0; x < width && pattern != 3; ++x) {
              if (pattern == 2) dst[width + x] = others[(x + width) % others.size()];
              dst[2 * width + x] = others[(x * 3) % others.size()];
            }
            std::vector<uint16_t> want(dst.size());
            for (size_t i = 0; i < dst.size(); ++i)
              want[i] = ReferenceBlend565(dst[i], color.r, color.g, color.b, coverage[i]);
            blend(reinterpret_cast<uint8_t*>(dst.data()), width * 2,
                  platform::CoverageMask{coverage.data(), width, width, kRows}, color,
                  platform::SolidPixels{solid.data(), background});
            for (size_t i = 0; i < dst.size(); ++i) {
              if (dst[i] != want[i] && ++mismatches <= 5)
                ADD_FAILURE() << "width " << width << " pattern " << pattern << " over 0x"
                              << std::hex << background << " pixel " << std::dec << i
                              << ": 0x" << std::hex << dst[i] << " instead of 0x" << want[i];
            }
          }
        }
      }
    }
    EXPECT_EQ(0, mismatches);
  }
}

// The copy is taken only where the destination pixels hold the background:
// pixels marked in the copy show where it was used.
TEST(SpanBlendTest, ThePixelsBlendedOverTheBackgroundAreCopiedOnlyOverIt) {
  const platform::BlendColor black(0, 0, 0);
  for (platform::BlendMask565SolidRoutine blend : platform::BlendMask565SolidRoutines()) {
    const int kWidth = 24;
    std::vector<uint8_t> coverage(kWidth * 2, 128);
    std::vector<uint16_t> marked(kWidth * 2, 0x0001);
    std::vector<uint16_t> dst(kWidth * 2, 0xFFFF);
    std::fill(dst.begin() + kWidth, dst.end(), 0xFFDF);
    blend(reinterpret_cast<uint8_t*>(dst.data()), kWidth * 2,
          platform::CoverageMask{coverage.data(), kWidth, kWidth, 2}, black,
          platform::SolidPixels{marked.data(), 0xFFFF});
    for (int x = 0; x < kWidth; ++x) {
      EXPECT_EQ(0x0001, dst[x]) << x;
      EXPECT_EQ(ReferenceBlend565(0xFFDF, 0, 0, 0, 128), dst[kWidth + x]) << x;
    }
  }
}

// A mask whose every row lies on the background is copied whole; pixels
// beside it, of any colour, neither stop the copy nor change. A pixel off
// the background is blended, never copied; the rest of its row may be
// either. (Rows narrower than 8 pixels may always blend.)
TEST(SpanBlendTest, AMaskWhollyOverTheBackgroundIsCopiedAndNothingBesideIt) {
  const platform::BlendColor black(0, 0, 0);
  const int kRows = 5, kStride = 48;
  for (platform::BlendMask565SolidRoutine blend : platform::BlendMask565SolidRoutines()) {
    for (int width = 8; width <= 40; ++width) {
      for (int odd_row = -1; odd_row < kRows; ++odd_row) {
        std::vector<uint8_t> coverage(kStride * kRows, 128);
        std::vector<uint16_t> marked(kStride * kRows);
        for (size_t i = 0; i < marked.size(); ++i) marked[i] = static_cast<uint16_t>(1 + i);
        // The background under the mask, another colour to its right.
        std::vector<uint16_t> dst(kStride * kRows, 0x1234);
        for (int y = 0; y < kRows; ++y)
          std::fill(dst.begin() + y * kStride, dst.begin() + y * kStride + width, 0xFFFF);
        if (odd_row >= 0) dst[odd_row * kStride + width - 1] = 0xFFDF;
        const std::vector<uint16_t> before = dst;
        blend(reinterpret_cast<uint8_t*>(dst.data()), kStride * 2,
              platform::CoverageMask{coverage.data(), kStride, width, kRows}, black,
              platform::SolidPixels{marked.data(), 0xFFFF});
        for (int y = 0; y < kRows; ++y) {
          for (int x = 0; x < kStride; ++x) {
            const int i = y * kStride + x;
            uint16_t want = before[i];
            if (x < width)
              want = before[i] == 0xFFFF ? marked[i] : ReferenceBlend565(before[i], 0, 0, 0, 128);
            const bool blended_beside_odd =
                y == odd_row && x < width && dst[i] == ReferenceBlend565(0xFFFF, 0, 0, 0, 128);
            if (!blended_beside_odd)
              ASSERT_EQ(want, dst[i]) << "width " << width << " odd row " << odd_row << " at "
                                      << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(SpanBlendTest, ThirtyTwoBitPixelsBlendPerChannelAndKeepUncoveredOnes) {
  const platform::BlendColor color(200, 17, 90);
  std::vector<uint32_t> row = {0x00102030u, 0x7F102030u, 0x00FFFFFFu, 0x00000000u};
  const uint8_t coverage[] = {0, 255, 128, 1};
  platform::BlendMask8888(reinterpret_cast<uint8_t*>(row.data()), 16,
                          platform::CoverageMask{coverage, 4, 4, 1}, color);
  EXPECT_EQ(0x00102030u, row[0]);
  EXPECT_EQ(0xFFC8115Au, row[1]);
  const auto mix = [](unsigned c, unsigned d, unsigned a) {
    return (c * a + d * (255 - a) + 127) / 255;
  };
  EXPECT_EQ(0xFF000000u | (mix(200, 255, 128) << 16) | (mix(17, 255, 128) << 8) | mix(90, 255, 128),
            row[2]);
  EXPECT_EQ(0xFF000000u | (mix(200, 0, 1) << 16) | (mix(17, 0, 1) << 8) | mix(90, 0, 1), row[3]);
}

}  // namespace
