// Test support for the PNG files in this folder: reading them, and the pixels
// any PNG decoder must produce from them (shared by every decoder's tests).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_types.h"
#include "testing/test_source_dir.h"

namespace png_fixtures {

// The bytes of testdata file `name`; empty if it cannot be read.
inline std::vector<unsigned char> Read(const std::string& name) {
  std::ifstream in(wuzo_testing::TestSourceDir() + "/src/gfx_kit/testdata/" + name,
                   std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Images whose pixel data is cut short: inside the file, and with the
// compressed data ending cleanly before the last rows (plain and interlaced).
inline std::vector<std::vector<unsigned char>> CutShort() {
  return {Read("truncated.png"), Read("short_rows.png"), Read("short_passes.png")};
}

// A valid PNG whose header claims 32768 × 16384 pixels (2^29).
inline std::vector<unsigned char> ClaimingTooManyPixels() {
  std::vector<unsigned char> png = Read("opaque_rgb.png");
  png[16] = 0x00, png[17] = 0x00, png[18] = 0x80, png[19] = 0x00;
  png[20] = 0x00, png[21] = 0x00, png[22] = 0x40, png[23] = 0x00;
  return png;
}

// Decodes every fixture with `decode(data, size, bitmap)` and checks its size,
// opacity and sample pixels (premultiplied ARGB).
template <typename Decode>
void ExpectDecodesEveryFixture(Decode decode) {
  struct Case {
    const char* file;
    int width, height;
    bool opaque;
    int x, y;
    uint32_t pixel;
  } cases[] = {
      {"opaque_rgb.png", 2, 2, true, 0, 0, 0xFFFF0000},
      {"opaque_rgb.png", 2, 2, true, 1, 0, 0xFF00FF00},
      {"opaque_rgb.png", 2, 2, true, 0, 1, 0xFF0000FF},
      {"opaque_rgb.png", 2, 2, true, 1, 1, 0xFFFFFFFF},
      {"alpha_rgba.png", 2, 1, false, 0, 0, 0xFFFF0000},
      {"alpha_rgba.png", 2, 1, false, 1, 0, 0x80808080},
      {"grey_1bit.png", 8, 1, true, 0, 0, 0xFFFFFFFF},
      {"grey_1bit.png", 8, 1, true, 1, 0, 0xFF000000},
      {"grey_1bit.png", 8, 1, true, 2, 0, 0xFFFFFFFF},
      {"palette_trns.png", 3, 1, false, 0, 0, 0xFFFF0000},
      {"palette_trns.png", 3, 1, false, 1, 0, 0x00000000},
      {"palette_trns.png", 3, 1, false, 2, 0, 0x40000040},
      {"rgb_16bit.png", 2, 1, true, 0, 0, 0xFF123456},
      {"rgb_16bit.png", 2, 1, true, 1, 0, 0xFFFF0080},
      {"interlaced_rgb.png", 7, 5, true, 0, 0, 0xFF0000C8},
      {"interlaced_rgb.png", 7, 5, true, 3, 1, SkColorSetRGB(90, 30, 200)},
      {"interlaced_rgb.png", 7, 5, true, 5, 3, 0xFF965AC8},
      {"interlaced_rgb.png", 7, 5, true, 6, 4, SkColorSetRGB(180, 120, 200)},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> data = Read(c.file);
    ASSERT_FALSE(data.empty()) << c.file;
    SkBitmap bitmap;
    ASSERT_TRUE(decode(data.data(), data.size(), &bitmap)) << c.file;
    EXPECT_EQ(SkBitmap::kARGB_8888_Config, bitmap.config());
    EXPECT_EQ(c.width, bitmap.width()) << c.file;
    EXPECT_EQ(c.height, bitmap.height()) << c.file;
    EXPECT_EQ(c.opaque, bitmap.isOpaque()) << c.file;
    EXPECT_EQ(c.pixel, *bitmap.getAddr32(c.x, c.y)) << c.file << " " << c.x << "," << c.y;
  }
}

}  // namespace png_fixtures
