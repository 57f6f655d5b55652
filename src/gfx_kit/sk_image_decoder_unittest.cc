#include "gfx_kit/sk_image_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// After <cstdio>: jpeglib.h uses FILE without declaring it.
#include <gif_lib.h>
#include <jpeglib.h>

#include "gfx_kit/testdata/png_fixtures.h"

using png_fixtures::Read;

TEST(SkImageDecoderTest, PngFixtures) {
  png_fixtures::ExpectDecodesEveryFixture(
      [](const unsigned char* data, size_t size, SkBitmap* bitmap) {
        return SkImageDecoder::DecodeMemory(data, size, bitmap);
      });
}

TEST(SkImageDecoderTest, BadInputFailsAndLeavesTheBitmap) {
  std::vector<unsigned char> truncated = Read("truncated.png");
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

TEST(SkImageDecoderTest, PixelDataCutShortFails) {
  for (const std::vector<unsigned char>& cut : png_fixtures::CutShort()) {
    ASSERT_FALSE(cut.empty());
    SkBitmap bitmap;
    EXPECT_FALSE(SkImageDecoder::DecodeMemory(cut.data(), cut.size(), &bitmap)) << cut.size();
  }
}

TEST(SkImageDecoderTest, TooManyPixelsAreRefused) {
  std::vector<unsigned char> png = png_fixtures::ClaimingTooManyPixels();
  SkBitmap bitmap;
  EXPECT_FALSE(SkImageDecoder::DecodeMemory(png.data(), png.size(), &bitmap));
}

namespace {

// A 16×8 JPEG, red on the left half and blue on the right, made with libjpeg.
std::vector<unsigned char> MakeJpeg() {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = 16;
  cinfo.image_height = 8;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  unsigned char row[16 * 3];
  for (int x = 0; x < 16; ++x) {
    row[3 * x] = x < 8 ? 255 : 0;
    row[3 * x + 1] = 0;
    row[3 * x + 2] = x < 8 ? 0 : 255;
  }
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<unsigned char> out(buffer, buffer + size);
  free(buffer);
  return out;
}

int GifWrite(GifFileType* gif, const GifByteType* data, int len) {
  auto* out = static_cast<std::vector<unsigned char>*>(gif->UserData);
  out->insert(out->end(), data, data + len);
  return len;
}

// A 3×2 GIF whose first frame covers the top row only: red, transparent,
// green.
std::vector<unsigned char> MakeGif() {
  std::vector<unsigned char> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  GifColorType colors[4] = {{255, 0, 0}, {0, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 3, 2, 2, 0, map);
  GraphicsControlBlock gcb{};
  gcb.TransparentColor = 1;
  GifByteType ext[4];
  size_t n = EGifGCBToExtension(&gcb, ext);
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
  EGifPutImageDesc(gif, 0, 0, 3, 1, false, nullptr);
  GifPixelType line[3] = {0, 1, 2};
  EGifPutLine(gif, line, 3);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

}  // namespace

TEST(SkImageDecoderTest, JpegAndGif) {
  std::vector<unsigned char> jpeg = MakeJpeg();
  SkBitmap bitmap;
  ASSERT_TRUE(SkImageDecoder::DecodeMemory(jpeg.data(), jpeg.size(), &bitmap));
  EXPECT_EQ(16, bitmap.width());
  EXPECT_TRUE(bitmap.isOpaque());
  uint32_t red = *bitmap.getAddr32(2, 4), blue = *bitmap.getAddr32(13, 4);
  EXPECT_GT((red >> 16) & 0xFF, 240u);
  EXPECT_LT(red & 0xFF, 16u);
  EXPECT_GT(blue & 0xFF, 240u);

  std::vector<unsigned char> gif = MakeGif();
  ASSERT_EQ(SkImageDecoder::kGIF_Format, SkImageDecoder::GetFormat(gif.data(), gif.size()));
  ASSERT_TRUE(SkImageDecoder::DecodeMemory(gif.data(), gif.size(), &bitmap));
  EXPECT_EQ(3, bitmap.width());
  EXPECT_EQ(2, bitmap.height());
  EXPECT_FALSE(bitmap.isOpaque());
  EXPECT_EQ(0xFFFF0000u, *bitmap.getAddr32(0, 0));
  EXPECT_EQ(0u, *bitmap.getAddr32(1, 0));
  EXPECT_EQ(0xFF00FF00u, *bitmap.getAddr32(2, 0));
  EXPECT_EQ(0u, *bitmap.getAddr32(2, 1));  // outside the frame

  SkBitmap bounds;
  ASSERT_TRUE(SkImageDecoder::DecodeMemory(gif.data(), gif.size(), &bounds, SkBitmap::kNo_Config,
                                           SkImageDecoder::kDecodeBounds_Mode));
  EXPECT_EQ(3, bounds.width());
  EXPECT_TRUE(bounds.isNull());
}
