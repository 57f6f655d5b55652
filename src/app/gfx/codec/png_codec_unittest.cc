#include "app/gfx/codec/png_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gfx {

namespace {

std::vector<unsigned char> ReadFixture(const std::string& name) {
  const char* root = std::getenv("WUZO_TEST_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/src/gfx_kit/testdata/" + name,
                   std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(PNGCodecTest, DecodesEveryKindOfFixture) {
  struct Case {
    const char* file;
    int width, height;
    bool opaque;
    int x, y;
    uint32_t pixel;
  } cases[] = {
      {"opaque_rgb.png", 2, 2, true, 0, 0, 0xFFFF0000},
      {"opaque_rgb.png", 2, 2, true, 1, 1, 0xFFFFFFFF},
      {"alpha_rgba.png", 2, 1, false, 1, 0, 0x80808080},  // premultiplied
      {"grey_1bit.png", 8, 1, true, 0, 0, 0xFFFFFFFF},
      {"grey_1bit.png", 8, 1, true, 1, 0, 0xFF000000},
      {"palette_trns.png", 3, 1, false, 0, 0, 0xFFFF0000},
      {"palette_trns.png", 3, 1, false, 1, 0, 0x00000000},
      {"palette_trns.png", 3, 1, false, 2, 0, 0x40000040},
      {"rgb_16bit.png", 2, 1, true, 1, 0, 0xFFFF0080},
      {"interlaced_rgb.png", 7, 5, true, 0, 0, 0xFF0000C8},
      {"interlaced_rgb.png", 7, 5, true, 5, 3, 0xFF965AC8},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> data = ReadFixture(c.file);
    ASSERT_FALSE(data.empty()) << c.file;
    SkBitmap bitmap;
    ASSERT_TRUE(PNGCodec::Decode(data.data(), data.size(), &bitmap)) << c.file;
    EXPECT_EQ(SkBitmap::kARGB_8888_Config, bitmap.config());
    EXPECT_EQ(c.width, bitmap.width()) << c.file;
    EXPECT_EQ(c.height, bitmap.height()) << c.file;
    EXPECT_EQ(c.opaque, bitmap.isOpaque()) << c.file;
    EXPECT_EQ(c.pixel, *bitmap.getAddr32(c.x, c.y)) << c.file << " " << c.x << "," << c.y;
  }
}

TEST(PNGCodecTest, InterlacedImageEqualsItsPixelsEverywhere) {
  std::vector<unsigned char> data = ReadFixture("interlaced_rgb.png");
  SkBitmap bitmap;
  ASSERT_TRUE(PNGCodec::Decode(data.data(), data.size(), &bitmap));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(SkColorSetRGB(x * 30, y * 30, 200), *bitmap.getAddr32(x, y)) << x << "," << y;
}

TEST(PNGCodecTest, BadInputFailsCleanly) {
  std::vector<unsigned char> truncated = ReadFixture("truncated.png");
  std::vector<unsigned char> seven(truncated.begin(), truncated.begin() + 7);
  std::vector<unsigned char> not_png(16, 'x');
  std::vector<unsigned char> huge = ReadFixture("opaque_rgb.png");
  // 32768 × 16384 = 2^29 pixels.
  huge[16] = 0x00, huge[17] = 0x00, huge[18] = 0x80, huge[19] = 0x00;
  huge[20] = 0x00, huge[21] = 0x00, huge[22] = 0x40, huge[23] = 0x00;
  std::vector<unsigned char> corrupt = ReadFixture("opaque_rgb.png");
  corrupt[40] ^= 0xFF;
  for (const auto* data : {&truncated, &seven, &not_png, &huge, &corrupt}) {
    SkBitmap bitmap;
    EXPECT_FALSE(PNGCodec::Decode(data->data(), data->size(), &bitmap)) << data->size();
  }
  SkBitmap untouched;
  EXPECT_FALSE(PNGCodec::Decode(seven.data(), seven.size(), &untouched));
  EXPECT_EQ(SkBitmap::kNo_Config, untouched.config());
}

}  // namespace gfx
