/*
 * Tests JPEGCodec::Encode by checking the file markers and a round-trip decode of one pixel,
 * byte-identical output across the three pixel formats, growth of the output buffer, and false on
 * bad arguments.
 */
#include "app/gfx/codec/jpeg_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "gfx_kit/sk_image_decoder.h"

namespace gfx {

TEST(JPEGCodecTest, OnePixelIsASmallJpeg) {
  // In BGRA order these bytes are blue 0x10, green 0x80, red 0xF0 and alpha 0xFF.
  const unsigned char bgra[4] = {0x10, 0x80, 0xF0, 0xFF};
  std::vector<unsigned char> out;
  ASSERT_TRUE(JPEGCodec::Encode(bgra, JPEGCodec::FORMAT_BGRA, 1, 1, 4, 90, &out));
  ASSERT_GT(out.size(), 4u);
  // Below 8192 bytes, the first buffer was never doubled and TermDestination trimmed it.
  EXPECT_LT(out.size(), 8192u);
  // A JPEG file starts with the SOI marker FF D8 and ends with EOI FF D9. Checking the last two
  // bytes confirms nothing was left after the trim.
  EXPECT_EQ(0xFF, out[0]);
  EXPECT_EQ(0xD8, out[1]);
  EXPECT_EQ(0xFF, out[out.size() - 2]);
  EXPECT_EQ(0xD9, out[out.size() - 1]);
  SkBitmap decoded;
  ASSERT_TRUE(SkImageDecoder::DecodeMemory(out.data(), out.size(), &decoded));
  uint32_t p = *decoded.getAddr32(0, 0);
  // The tolerance of 6 allows for lossy compression at quality 90. Red is read from bits 16–23 of
  // the decoded pixel.
  EXPECT_NEAR(0xF0, static_cast<int>((p >> 16) & 0xFF), 6);  // red from byte 2
  EXPECT_NEAR(0x80, static_cast<int>((p >> 8) & 0xFF), 6);
  EXPECT_NEAR(0x10, static_cast<int>(p & 0xFF), 6);
}

TEST(JPEGCodecTest, FormatsAgreeAndLargeOutputGrows) {
  const int w = 160, h = 120;
  // The same random colours are written in all three layouts. RGBA alpha is 0x55 and BGRA alpha is
  // 0xFF, so equal outputs also show that alpha is ignored.
  std::vector<unsigned char> rgb(w * h * 3), rgba(w * h * 4), bgra(w * h * 4);
  // A fixed seed keeps the noise, and so the output size, the same on every run.
  std::srand(7);
  for (int i = 0; i < w * h; ++i) {
    unsigned char r = std::rand() & 0xFF, g = std::rand() & 0xFF, b = std::rand() & 0xFF;
    rgb[3 * i] = r, rgb[3 * i + 1] = g, rgb[3 * i + 2] = b;
    rgba[4 * i] = r, rgba[4 * i + 1] = g, rgba[4 * i + 2] = b, rgba[4 * i + 3] = 0x55;
    bgra[4 * i] = b, bgra[4 * i + 1] = g, bgra[4 * i + 2] = r, bgra[4 * i + 3] = 0xFF;
  }
  std::vector<unsigned char> a, b, c;
  ASSERT_TRUE(JPEGCodec::Encode(rgb.data(), JPEGCodec::FORMAT_RGB, w, h, w * 3, 100, &a));
  ASSERT_TRUE(JPEGCodec::Encode(rgba.data(), JPEGCodec::FORMAT_RGBA, w, h, w * 4, 100, &b));
  ASSERT_TRUE(JPEGCodec::Encode(bgra.data(), JPEGCodec::FORMAT_BGRA, w, h, w * 4, 100, &c));
  EXPECT_GT(a.size(), 8192u * 2);  // noise at quality 100 needs the buffer to double twice
  // The encoder sees identical RGB rows in every format, so the files must match byte for byte.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
}

TEST(JPEGCodecTest, BadArgumentsFail) {
  const unsigned char px[4] = {0, 0, 0, 0};
  // Pre-filled so the empty check below shows that Encode cleared it.
  std::vector<unsigned char> out(3, 1);
  // Format 7 trips the DCHECK in debug builds. Otherwise it returns false before libjpeg runs.
  EXPECT_FALSE(JPEGCodec::Encode(px, static_cast<JPEGCodec::ColorFormat>(7), 1, 1, 4, 90, &out));
  EXPECT_TRUE(out.empty());
  // libjpeg refuses an image too wide for it; the error comes back as false.
  std::vector<unsigned char> row(4 * 70000);
  // This failure comes from inside libjpeg, through ErrorExit's longjmp back into Compress.
  EXPECT_FALSE(
      JPEGCodec::Encode(row.data(), JPEGCodec::FORMAT_BGRA, 70000, 1, 4 * 70000, 90, &out));
}

}  // namespace gfx
