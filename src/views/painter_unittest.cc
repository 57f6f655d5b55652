/*
 * Checks PaintPainterAt's size filter with a recording painter. It also checks the pixels that
 * image painters leave on a white 10x10 canvas, in stretched and unstretched mode, read back as
 * 565 values.
 */
#include "views/painter.h"

#include <vector>

#include "gtest/gtest.h"
#include "views/canvas_pixels.h"

namespace views {
namespace {

class SizeRecorder : public Painter {
 public:
  void Paint(int width, int height, gfx::Canvas*) override {
    sizes.push_back(gfx::Size(width, height));
  }
  std::vector<gfx::Size> sizes;
};

TEST(PainterTest, PaintPainterAtSkipsNegativeSizesOnly) {
  gfx::Canvas canvas(10, 10, true);
  SizeRecorder recorder;
  // This is the only call with no negative size, so it is the one the recorder sees.
  Painter::PaintPainterAt(0, 0, 0, 5, &canvas, &recorder);
  Painter::PaintPainterAt(0, 0, -1, 5, &canvas, &recorder);
  Painter::PaintPainterAt(0, 0, 5, -1, &canvas, &recorder);
  ASSERT_EQ(1u, recorder.sizes.size());
  EXPECT_EQ(gfx::Size(0, 5), recorder.sizes[0]);
}

TEST(PainterTest, AnImagePainterDrawsItsOwnSizeUnscaledAndScalesOtherwise) {
  SkBitmap image;
  image.setConfig(SkBitmap::kARGB_8888_Config, 2, 2);
  ASSERT_TRUE(image.allocPixels());
  image.eraseColor(SK_ColorRED);
  *image.getAddr32(1, 1) = 0xFF0000FF;
  std::unique_ptr<Painter> painter(Painter::CreateImagePainter(image));

  gfx::Canvas canvas(10, 10, true);
  canvas.FillRectInt(SK_ColorWHITE, 0, 0, 10, 10);
  // At its own 2x2 size the image is copied unscaled: image (0, 0) lands at (3, 4), the differing
  // pixel (1, 1) lands at (4, 5), and (5, 6) lies outside.
  Painter::PaintPainterAt(3, 4, 2, 2, &canvas, painter.get());
  EXPECT_EQ(kRed565, PixelAt(canvas, 3, 4));
  EXPECT_EQ(kBlue565, PixelAt(canvas, 4, 5));
  EXPECT_EQ(kWhite565, PixelAt(canvas, 5, 6));

  canvas.FillRectInt(SK_ColorWHITE, 0, 0, 10, 10);
  Painter::PaintPainterAt(0, 0, 8, 8, &canvas, painter.get());
  // Filtered: the red corner stays mostly red; nothing is drawn past 8x8.
  const uint16_t corner = PixelAt(canvas, 0, 0);
  // In 565 form the top five bits are red and the low five are blue, so the corner must be
  // strongly red and weakly blue after filtering.
  EXPECT_GT(corner >> 11, 20);
  EXPECT_LT(corner & 0x1F, 10);
  EXPECT_NE(kWhite565, PixelAt(canvas, 7, 7));
  // (7, 7) lies inside the 8x8 rectangle and (8, 8) just outside it.
  EXPECT_EQ(kWhite565, PixelAt(canvas, 8, 8));
}

TEST(PainterTest, AnUnstretchedImagePainterDrawsTheImageUnscaledAndClipped) {
  SkBitmap image;
  image.setConfig(SkBitmap::kARGB_8888_Config, 4, 4);
  ASSERT_TRUE(image.allocPixels());
  image.eraseColor(SK_ColorRED);
  *image.getAddr32(1, 1) = 0xFF0000FF;
  std::unique_ptr<Painter> painter(Painter::CreateImagePainter(image, false));

  gfx::Canvas canvas(10, 10, true);
  canvas.FillRectInt(SK_ColorWHITE, 0, 0, 10, 10);
  // The 4x4 image is not scaled into 8x8. Image (1, 1) lands at (3, 3), image (3, 3) at (5, 5),
  // and (6, 6) lies beyond the image.
  Painter::PaintPainterAt(2, 2, 8, 8, &canvas, painter.get());
  EXPECT_EQ(kBlue565, PixelAt(canvas, 3, 3));
  EXPECT_EQ(kRed565, PixelAt(canvas, 5, 5));
  EXPECT_EQ(kWhite565, PixelAt(canvas, 6, 6));

  canvas.FillRectInt(SK_ColorWHITE, 0, 0, 10, 10);
  Painter::PaintPainterAt(2, 2, 2, 2, &canvas, painter.get());
  // The 2x2 clip keeps image column 1 at x 3 and cuts off column 2 at x 4.
  EXPECT_EQ(kRed565, PixelAt(canvas, 3, 2));
  EXPECT_EQ(kWhite565, PixelAt(canvas, 4, 2));
}

}  // namespace
}  // namespace views
