#include "gfx_kit/sk_image_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> ReadFixture(const std::string& name) {
  const char* root = std::getenv("WUZO_TEST_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/src/gfx_kit/testdata/" + name,
                   std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(SkImageDecoderTest, PngFixtures) {
  struct Case {
    const char* file;
    int width, height;
    bool opaque;
    int x, y;
    uint32_t pixel;
  } cases[] = {
      {"opaque_rgb.png", 2, 2, true, 1, 0, 0xFF00FF00},
      {"opaque_rgb.png", 2, 2, true, 0, 1, 0xFF0000FF},
      {"alpha_rgba.png", 2, 1, false, 1, 0, 0x80808080},
      {"alpha_rgba.png", 2, 1, false, 0, 0, 0xFFFF0000},
      {"grey_1bit.png", 8, 1, true, 1, 0, 0xFF000000},
      {"grey_1bit.png", 8, 1, true, 2, 0, 0xFFFFFFFF},
      {"palette_trns.png", 3, 1, false, 1, 0, 0x00000000},
      {"palette_trns.png", 3, 1, false, 2, 0, 0x40000040},
      {"rgb_16bit.png", 2, 1, true, 0, 0, 0xFF123456},
      {"interlaced_rgb.png", 7, 5, true, 6, 4, SkColorSetRGB(180, 120, 200)},
      {"interlaced_rgb.png", 7, 5, true, 3, 1, SkColorSetRGB(90, 30, 200)},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> data = ReadFixture(c.file);
    ASSERT_FALSE(data.empty()) << c.file;
    SkBitmap bitmap;
    ASSERT_TRUE(SkImageDecoder::DecodeMemory(data.data(), data.size(), &bitmap)) << c.file;
    EXPECT_EQ(SkBitmap::kARGB_8888_Config, bitmap.config());
    EXPECT_EQ(c.width, bitmap.width()) << c.file;
    EXPECT_EQ(c.height, bitmap.height()) << c.file;
    EXPECT_EQ(c.opaque, bitmap.isOpaque()) << c.file;
    EXPECT_EQ(c.pixel, *bitmap.getAddr32(c.x, c.y)) << c.file << " " << c.x << "," << c.y;
  }
}

TEST(SkImageDecoderTest, BadInputFailsAndLeavesTheBitmap) {
  std::vector<unsigned char> truncated = ReadFixture("truncated.png");
  std::vector<unsigned char> seven(truncated.begin(), truncated.begin() + 7);
  std::vector<unsigned char> jpeg_head = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F'};
  std::vector<unsigned char> gif_head = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
  std::vector<unsigned char> text = {'h', 'e', 'l', 'l', 'o', ' ', 'p', 'n', 'g'};
  for (const auto* data : {&truncated, &seven, &jpeg_head, &gif_head, &text}) {
    SkBitmap bitmap;
    bitmap.setConfig(SkBitmap::kRGB_565_Config, 3, 3);
    EXPECT_FALSE(SkImageDecoder::DecodeMemory(data->data(), data->size(), &bitmap));
    EXPECT_EQ(3, bitmap.width());
    EXPECT_EQ(SkBitmap::kRGB_565_Config, bitmap.config());
  }
}

TEST(SkImageDecoderTest, TooManyPixelsAreRefused) {
  // A header claiming 32768 × 16384 pixels (2^29) and no data.
  std::vector<unsigned char> png = ReadFixture("opaque_rgb.png");
  png[16] = 0x00, png[17] = 0x00, png[18] = 0x80, png[19] = 0x00;
  png[20] = 0x00, png[21] = 0x00, png[22] = 0x40, png[23] = 0x00;
  SkBitmap bitmap;
  EXPECT_FALSE(SkImageDecoder::DecodeMemory(png.data(), png.size(), &bitmap));
}
