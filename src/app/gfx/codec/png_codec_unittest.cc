/*
 * Tests PNGCodec::Decode on the shared fixtures, on an interlaced image checked pixel by pixel,
 * and on bad inputs. Bad inputs must fail, and one that is rejected early must leave the bitmap
 * unconfigured.
 */
#include "app/gfx/codec/png_codec.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx_kit/testdata/png_fixtures.h"

namespace gfx {

using png_fixtures::Read;

TEST(PNGCodecTest, DecodesEveryKindOfFixture) {
  png_fixtures::ExpectDecodesEveryFixture(PNGCodec::Decode);
}

TEST(PNGCodecTest, InterlacedImageEqualsItsPixelsEverywhere) {
  std::vector<unsigned char> data = Read("interlaced_rgb.png");
  SkBitmap bitmap;
  ASSERT_TRUE(PNGCodec::Decode(data.data(), data.size(), &bitmap));
  // Each pixel of the 7×5 fixture is an opaque gradient: red is 30 times the column, green 30
  // times the row, blue 200. Every pixel must survive the combining of the Adam7 passes.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(SkColorSetRGB(x * 30, y * 30, 200), *bitmap.getAddr32(x, y)) << x << "," << y;
}

TEST(PNGCodecTest, BadInputFailsCleanly) {
  std::vector<unsigned char> truncated = Read("truncated.png");
  // Seven bytes are one short of the eight-byte signature that Decode checks first.
  std::vector<unsigned char> seven(truncated.begin(), truncated.begin() + 7);
  std::vector<unsigned char> not_png(16, 'x');
  std::vector<unsigned char> huge = png_fixtures::ClaimingTooManyPixels();
  std::vector<unsigned char> corrupt = Read("opaque_rgb.png");
  // Flips every bit of one byte inside the otherwise valid file.
  corrupt[40] ^= 0xFF;
  for (const auto* data : {&truncated, &seven, &not_png, &huge, &corrupt}) {
    SkBitmap bitmap;
    EXPECT_FALSE(PNGCodec::Decode(data->data(), data->size(), &bitmap)) << data->size();
  }
  for (const std::vector<unsigned char>& cut : png_fixtures::CutShort()) {
    // An empty cut would fail the signature check trivially, so each cut must contain data.
    ASSERT_FALSE(cut.empty());
    SkBitmap bitmap;
    EXPECT_FALSE(PNGCodec::Decode(cut.data(), cut.size(), &bitmap)) << cut.size();
  }
  SkBitmap untouched;
  EXPECT_FALSE(PNGCodec::Decode(seven.data(), seven.size(), &untouched));
  // The signature check fails before libpng reads any header, so setConfig is never called on the
  // bitmap.
  EXPECT_EQ(SkBitmap::kNo_Config, untouched.config());
}

}  // namespace gfx
