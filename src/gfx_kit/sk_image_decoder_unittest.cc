/*
 * Tests the image decoder on PNG fixtures, on malformed or cut-short input, and on JPEG and GIF
 * images built in memory with libjpeg and giflib. The GIF helpers collect giflib's output in a
 * vector through a write callback. ResizeFrame then patches descriptor bytes after encoding, so
 * that a frame can claim a size giflib would not write. Failure tests only check that DecodeMemory
 * returns false, except the bad-input test, which also checks that the bitmap keeps its earlier
 * config and width.
 */
#include "gfx_kit/sk_image_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Each input is cut off or lacks a known image signature, and the bitmap is given a 3×3 RGB 565
// config beforehand, so a decoder that touched it on failure would show a changed width or config.
TEST(SkImageDecoderTest, BadInputFailsAndLeavesTheBitmap) {
  std::vector<unsigned char> truncated = Read("truncated.png");
  // Only seven bytes from the start of the truncated fixture remain, fewer than the eight-byte PNG
  // signature.
  std::vector<unsigned char> seven(truncated.begin(), truncated.begin() + 7);
  // A JPEG start-of-image marker followed by an APP0 segment header that ends after two bytes of
  // its content.
  std::vector<unsigned char> jpeg_head = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F'};
  // A GIF89a signature and a 1×1 logical screen size (little-endian 16-bit fields), with nothing
  // after it.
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

// ASSERT stops the test on an empty buffer, so every failure counted here comes from data that
// ends early; the streamed size names the failing cut.
TEST(SkImageDecoderTest, PixelDataCutShortFails) {
  for (const std::vector<unsigned char>& cut : png_fixtures::CutShort()) {
    ASSERT_FALSE(cut.empty());
    SkBitmap bitmap;
    EXPECT_FALSE(SkImageDecoder::DecodeMemory(cut.data(), cut.size(), &bitmap)) << cut.size();
  }
}

// The fixture claims at least 2^29 pixels, the limit the decoder refuses.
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
  // Errors go through libjpeg's standard error manager.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = 16;
  cinfo.image_height = 8;
  cinfo.input_components = 3;
  // The colour space must be set before jpeg_set_defaults, which reads it to choose the defaults.
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // Quality 100 keeps the colours close enough to pure red and blue for the thresholds the
  // JpegAndGif test checks.
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  unsigned char row[16 * 3];
  // Pixels 0..7 are (255, 0, 0) and pixels 8..15 are (0, 0, 255); the same row is reused for every
  // scanline.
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
  // jpeg_mem_dest allocated `buffer` with malloc, so the bytes are copied out before it is freed.
  std::vector<unsigned char> out(buffer, buffer + size);
  free(buffer);
  return out;
}

// giflib's output callback: UserData is the vector handed to EGifOpen, and returning `len` reports
// a complete write.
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
  // Forces GIF89, which is needed for the graphics control extension written below.
  EGifSetGifVersion(gif, true);
  // A 3×2 screen with colour resolution 2, background index 0 and the four-entry global map.
  EGifPutScreenDesc(gif, 3, 2, 2, 0, map);
  GraphicsControlBlock gcb{};
  // Palette index 1 becomes transparent; the rest of the zeroed block keeps its defaults.
  gcb.TransparentColor = 1;
  GifByteType ext[4];
  size_t n = EGifGCBToExtension(&gcb, ext);
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
  // The frame is 3×1 at the origin, so row 1 lies outside it and decodes to 0.
  EGifPutImageDesc(gif, 0, 0, 3, 1, false, nullptr);
  // Palette indices: red, transparent, green.
  GifPixelType line[3] = {0, 1, 2};
  EGifPutLine(gif, line, 3);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// A frame as it is handed to EGifPutImageDesc and EGifPutLine; for an interlaced frame the rows
// are given in pass order.
struct GifFrame {
  int left, top, width, height;
  bool interlace;
  std::vector<GifPixelType> pixels;  // in the file's row order
};

// A GIF with the given logical screen, the colours red, green, blue and white,
// and `frames`; empty if giflib refuses it.
std::vector<unsigned char> MakeGifFrames(int screen_width, int screen_height,
                                         const std::vector<GifFrame>& frames) {
  std::vector<unsigned char> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  // `ok` chains every giflib call, so after the first failure the rest are skipped, yet the file
  // and map are still released before the output is cleared.
  bool ok = EGifPutScreenDesc(gif, screen_width, screen_height, 2, 0, map) == GIF_OK;
  for (const GifFrame& f : frames) {
    // Copied because EGifPutLine takes a non-const pointer.
    std::vector<GifPixelType> pixels = f.pixels;
    ok = ok &&
         EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, nullptr) == GIF_OK &&
         EGifPutLine(gif, pixels.data(), static_cast<int>(pixels.size())) == GIF_OK;
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  if (!ok) out.clear();
  return out;
}

// Rewrites the size in the image descriptor of the last frame placed at the
// screen's corner with size `width` × `height`.
void ResizeFrame(std::vector<unsigned char>* gif, int width, int height, int new_width,
                 int new_height) {
  // Image separator 0x2C, left and top of 0 as two 16-bit zeros, then width and height as
  // little-endian 16-bit values; only sizes below 256 can match this pattern.
  const unsigned char desc[] = {0x2C, 0, 0, 0, 0, static_cast<unsigned char>(width), 0,
                                static_cast<unsigned char>(height), 0};
  // find_end picks the last match, which is the later frame when several frames share a size.
  auto at = std::find_end(gif->begin(), gif->end(), std::begin(desc), std::end(desc));
  ASSERT_NE(gif->end(), at);
  // Little-endian: 30000 is 0x7530, so the low byte is 0x30 and the high byte 0x75.
  at[5] = new_width & 0xFF, at[6] = new_width >> 8;
  at[7] = new_height & 0xFF, at[8] = new_height >> 8;
}

}  // namespace

TEST(SkImageDecoderTest, GifFramesOutsideTheScreenFailBeforeTheirPixelsAreRead) {
  // `four` fills a 2×2 frame with index 1 (green); `one` is a single index 2 (blue) pixel.
  const std::vector<GifPixelType> four(4, 1), one(1, 2);
  std::vector<unsigned char> fits = MakeGifFrames(16, 16, {{0, 0, 2, 2, false, four}});
  std::vector<unsigned char> wider = fits, taller = fits;
  // 17 exceeds the 16-wide screen by one column, and 17 rows exceed it by one row in `taller`.
  ResizeFrame(&wider, 2, 2, 17, 2);
  ResizeFrame(&taller, 2, 2, 2, 17);
  // Left 15 plus width 2 reaches column 17, past the screen edge.
  std::vector<unsigned char> shifted = MakeGifFrames(16, 16, {{15, 0, 2, 2, false, four}});
  ASSERT_FALSE(shifted.empty());
  // A later frame claiming 30000 × 20000 pixels with almost no data.
  std::vector<unsigned char> huge_later =
      MakeGifFrames(16, 16, {{0, 0, 2, 2, false, four}, {0, 0, 1, 1, false, one}});
  // 30000 × 20000 is 600,000,000 pixels, above 2^29 (536,870,912); the decode is expected to fail
  // even though only the first frame becomes the bitmap.
  ResizeFrame(&huge_later, 1, 1, 30000, 20000);
  std::vector<unsigned char> huge_first = MakeGifFrames(16, 16, {{0, 0, 1, 1, false, one}});
  ResizeFrame(&huge_first, 1, 1, 30000, 20000);

  SkBitmap good;
  ASSERT_TRUE(SkImageDecoder::DecodeMemory(fits.data(), fits.size(), &good));
  // Colours read as ARGB with alpha in the top byte: opaque green.
  EXPECT_EQ(0xFF00FF00u, *good.getAddr32(1, 1));
  // Bounds mode is tried too, so the frame check must run on the descriptors alone, before any
  // pixels.
  for (const auto* gif : {&wider, &taller, &shifted, &huge_later, &huge_first}) {
    for (SkImageDecoder::Mode mode :
         {SkImageDecoder::kDecodePixels_Mode, SkImageDecoder::kDecodeBounds_Mode}) {
      SkBitmap bitmap;
      EXPECT_FALSE(SkImageDecoder::DecodeMemory(gif->data(), gif->size(), &bitmap,
                                                SkBitmap::kNo_Config, mode))
          << gif - &wider << " " << mode;
    }
  }
}

TEST(SkImageDecoderTest, AnInterlacedGifFrameHasItsRowsInPlace) {
  // Rows 0..4 are red, green, blue, white, red; the file holds them in the
  // order of the four passes: 0, 4, 2, 1, 3.
  const std::vector<GifPixelType> file_order = {0, 0, 2, 1, 3};
  // The four interlace passes start at rows 0, 4, 2 and 1 with steps 8, 8, 4 and 2, so five rows
  // are stored as 0, 4, 2, 1, 3.
  std::vector<unsigned char> gif = MakeGifFrames(1, 5, {{0, 0, 1, 5, true, file_order}});
  ASSERT_FALSE(gif.empty());
  SkBitmap bitmap;
  ASSERT_TRUE(SkImageDecoder::DecodeMemory(gif.data(), gif.size(), &bitmap));
  const uint32_t expected[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFFFF0000u};
  for (int y = 0; y < 5; ++y) EXPECT_EQ(expected[y], *bitmap.getAddr32(0, y)) << y;
}

TEST(SkImageDecoderTest, JpegAndGif) {
  std::vector<unsigned char> jpeg = MakeJpeg();
  SkBitmap bitmap;
  ASSERT_TRUE(SkImageDecoder::DecodeMemory(jpeg.data(), jpeg.size(), &bitmap));
  EXPECT_EQ(16, bitmap.width());
  EXPECT_TRUE(bitmap.isOpaque());
  // Samples taken well away from the colour edge at x = 8, where lossy compression blurs red into
  // blue; the red channel is bits 16..23.
  uint32_t red = *bitmap.getAddr32(2, 4), blue = *bitmap.getAddr32(13, 4);
  EXPECT_GT((red >> 16) & 0xFF, 240u);
  EXPECT_LT(red & 0xFF, 16u);
  EXPECT_GT(blue & 0xFF, 240u);

  std::vector<unsigned char> gif = MakeGif();
  ASSERT_EQ(SkImageDecoder::kGIF_Format, SkImageDecoder::GetFormat(gif.data(), gif.size()));
  ASSERT_TRUE(SkImageDecoder::DecodeMemory(gif.data(), gif.size(), &bitmap));
  EXPECT_EQ(3, bitmap.width());
  EXPECT_EQ(2, bitmap.height());
  // Index 1 is transparent, so the bitmap is not opaque, and a transparent premultiplied pixel is
  // all zero.
  EXPECT_FALSE(bitmap.isOpaque());
  EXPECT_EQ(0xFFFF0000u, *bitmap.getAddr32(0, 0));
  EXPECT_EQ(0u, *bitmap.getAddr32(1, 0));
  EXPECT_EQ(0xFF00FF00u, *bitmap.getAddr32(2, 0));
  EXPECT_EQ(0u, *bitmap.getAddr32(2, 1));  // outside the frame

  // Bounds mode sets the size but allocates no pixels, so the bitmap reports null.
  SkBitmap bounds;
  ASSERT_TRUE(SkImageDecoder::DecodeMemory(gif.data(), gif.size(), &bounds, SkBitmap::kNo_Config,
                                           SkImageDecoder::kDecodeBounds_Mode));
  EXPECT_EQ(3, bounds.width());
  EXPECT_TRUE(bounds.isNull());
}
