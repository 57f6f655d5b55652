/*
 * Exercises the canvas by drawing into small RGB 565 bitmaps and reading the pixels back, one at a
 * time or as the '.'/'#' picture that Shape builds. Each test makes its own bitmap and canvas, so
 * nothing carries over between tests. The cases check several things: which pixels rects,
 * hairlines and lines cover; how the clip and matrix stack save and restore; transfer modes;
 * bitmap and shader sampling; anti-aliasing; and what a device is told. The last case checks that
 * unscaled bitmap drawing gives identical pixels with and without a clip path.
 */
#include "gfx_kit/sk_canvas.h"

#include <gtest/gtest.h>

#include <string>

#include "gfx_kit/sk_bitmap_test_util.h"
#include "gfx_kit/sk_gradient_shader.h"
#include "gfx_kit/sk_shader.h"

namespace {

constexpr uint16_t kRed565 = 0xF800;
constexpr uint16_t kBlue565 = 0x001F;
constexpr uint16_t kWhite565 = 0xFFFF;

SkBitmap Make565(int w, int h) {
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kRGB_565_Config, w, h);
  EXPECT_TRUE(bitmap.allocPixels());
  return bitmap;
}

// The bitmap as rows of '.' (zero) and '#' (anything else).
std::string Shape(const SkBitmap& b) {
  std::string s;
  for (int y = 0; y < b.height(); ++y) {
    // Any nonzero 16-bit value prints '#', so a colour whose 565 form is zero, such as black, also
    // prints as '.'.
    for (int x = 0; x < b.width(); ++x) s += *b.getAddr16(x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

SkPaint ColorPaint(SkColor color) {
  SkPaint paint;
  paint.setColor(color);
  return paint;
}

}  // namespace

// The rect covers x 1 to 4 and y 1 to 3 as half-open ranges, so columns 1–3 of rows 1–2 fill. Each
// channel keeps only its top bits: 0x12>>3 = 2, 0x34>>2 = 13 and 0x56>>3 = 10. These pack to 2<<11
// | 13<<5 | 10 = 0x11AA.
TEST(SkCanvasTest, FilledRectCoversExactlyItsPixelsAndTruncatesTo565) {
  SkBitmap bitmap = Make565(5, 4);
  SkCanvas canvas(bitmap);
  canvas.drawRect(SkRect::MakeLTRB(1, 1, 4, 3), ColorPaint(SkColorSetRGB(0x12, 0x34, 0x56)));
  EXPECT_EQ(".....\n.###.\n.###.\n.....\n", Shape(bitmap));
  EXPECT_EQ((0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3), *bitmap.getAddr16(1, 1));
}

TEST(SkCanvasTest, HairlineRectFramesThePixelBox) {
  SkBitmap bitmap = Make565(6, 5);
  SkCanvas canvas(bitmap);
  SkPaint paint = ColorPaint(SK_ColorWHITE);
  paint.setStyle(SkPaint::kStroke_Style);
  paint.setStrokeWidth(0);
  // The translate moves the rect to device x 1 to 5, y 1 to 4. The zero-width stroke then marks
  // the outer ring of the pixels the rect covers (columns 1–4, rows 1–3), not a ring at x 5 or y
  // 4.
  canvas.translate(1, 0);
  canvas.drawRect(SkRect::MakeXYWH(0, 1, 4, 3), paint);
  EXPECT_EQ("......\n.####.\n.#..#.\n.####.\n......\n", Shape(bitmap));
}

TEST(SkCanvasTest, AxisLinesColourHalfOpenPixelRuns) {
  struct Case {
    SkScalar x0, y0, x1, y1;
    const char* shape;
  } cases[] = {
      {1, 1, 4, 1, ".....\n.###.\n.....\n"},
      {4, 1, 1, 1, ".....\n.###.\n.....\n"},
      {2, 0, 2, 2, "..#..\n..#..\n.....\n"},
      {0, 0, 5, 0, "#####\n.....\n.....\n"},
  };
  // The end point is left out whichever way the line runs: 1→4 and 4→1 both colour x 1–3, and
  // 2,0→2,2 colours rows 0 and 1 only.
  for (const Case& c : cases) {
    SkBitmap bitmap = Make565(5, 3);
    SkCanvas canvas(bitmap);
    SkPaint paint = ColorPaint(SK_ColorRED);
    paint.setStrokeWidth(1);
    canvas.drawLine(c.x0, c.y0, c.x1, c.y1, paint);
    EXPECT_EQ(c.shape, Shape(bitmap)) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
}

TEST(SkCanvasTest, ClipIntersectsAndRestores) {
  SkBitmap bitmap = Make565(6, 3);
  SkCanvas canvas(bitmap);
  EXPECT_EQ(1, canvas.getSaveCount());
  EXPECT_EQ(1, canvas.save());
  EXPECT_TRUE(canvas.clipRect(SkRect::MakeLTRB(1, 0, 5, 3)));
  // Clips intersect: (1,0,5,3) with (3,1,10,2) leaves (3,1,5,2). That is the two pixels at x 3–4
  // of row 1, which are all that drawColor fills.
  EXPECT_TRUE(canvas.clipRect(SkRect::MakeLTRB(3, 1, 10, 2)));
  SkRect bounds;
  ASSERT_TRUE(canvas.getClipBounds(&bounds));
  EXPECT_EQ(SkRect::MakeLTRB(3, 1, 5, 2), bounds);
  canvas.drawColor(SK_ColorWHITE);
  EXPECT_EQ("......\n...##.\n......\n", Shape(bitmap));
  // A disjoint clip empties the clip. clipRect then returns false, and getClipBounds reports
  // failure until restore.
  EXPECT_FALSE(canvas.clipRect(SkRect::MakeLTRB(0, 0, 1, 1)));
  EXPECT_FALSE(canvas.getClipBounds(&bounds));
  canvas.restore();
  EXPECT_EQ(1, canvas.getSaveCount());
  ASSERT_TRUE(canvas.getClipBounds(&bounds));
  EXPECT_EQ(SkRect::MakeLTRB(0, 0, 6, 3), bounds);
}

TEST(SkCanvasTest, ClipBoundsAreInLocalCoordinates) {
  SkBitmap bitmap = Make565(10, 10);
  SkCanvas canvas(bitmap);
  canvas.translate(3, 4);
  SkRect bounds;
  ASSERT_TRUE(canvas.getClipBounds(&bounds));
  // The device bounds 0–10, mapped back through the translate (3,4), give (-3,-4,7,6).
  EXPECT_EQ(SkRect::MakeLTRB(-3, -4, 7, 6), bounds);
  canvas.save();
  canvas.save();
  canvas.scale(2, 2);
  canvas.restoreToCount(1);
  EXPECT_EQ(1, canvas.getSaveCount());
  EXPECT_EQ(3, canvas.getTotalMatrix().getTranslateX());
  EXPECT_EQ(1, canvas.getTotalMatrix().getScaleX());
}

TEST(SkCanvasTest, ClearModeZeroesOnlyTheClip) {
  SkBitmap bitmap = Make565(4, 2);
  bitmap.eraseColor(SK_ColorWHITE);
  SkCanvas canvas(bitmap);
  canvas.clipRect(SkRect::MakeLTRB(1, 0, 3, 2));
  canvas.drawColor(SK_ColorBLACK, SkXfermode::kClear_Mode);
  EXPECT_EQ("#..#\n#..#\n", Shape(bitmap));
}

TEST(SkCanvasTest, PathClipIsHonoured) {
  SkBitmap bitmap = Make565(10, 10);
  SkCanvas canvas(bitmap);
  SkPath path;
  path.addRoundRect(SkRect::MakeWH(10, 10), 4, 4);
  EXPECT_TRUE(canvas.clipPath(path));
  EXPECT_TRUE(canvas.getTotalClip().isComplex());
  canvas.drawColor(SK_ColorWHITE);
  // With corner radius 4, the corner pixels (0,0) and (9,9) fall outside the path and stay blank.
  // The pixel (0,5) lies on the straight left edge and is filled.
  EXPECT_EQ(0, *bitmap.getAddr16(0, 0));
  EXPECT_EQ(0, *bitmap.getAddr16(9, 9));
  EXPECT_EQ(kWhite565, *bitmap.getAddr16(5, 5));
  EXPECT_EQ(kWhite565, *bitmap.getAddr16(0, 5));
}

TEST(SkCanvasTest, DrawBitmapBlendsPremultipliedPixels) {
  SkBitmap bitmap = Make565(3, 1);
  bitmap.eraseColor(SK_ColorWHITE);
  SkBitmap src = SolidBitmap(2, 1, SK_ColorTRANSPARENT);
  *src.getAddr32(0, 0) = 0xFF0000FF;                     // opaque blue
  *src.getAddr32(1, 0) = SkPreMultiplyARGB(0, 0, 0, 0);  // transparent
  SkCanvas canvas(bitmap);
  // Drawn at x 1, the opaque source pixel replaces white at device x 1. The zero premultiplied
  // pixel at x 2 leaves white untouched, and x 0 lies outside the source.
  canvas.drawBitmap(src, 1, 0);
  EXPECT_EQ(kWhite565, *bitmap.getAddr16(0, 0));
  EXPECT_EQ(kBlue565, *bitmap.getAddr16(1, 0));
  EXPECT_EQ(kWhite565, *bitmap.getAddr16(2, 0));
}

TEST(SkCanvasTest, DrawBitmapRectScalesTheSourcePart) {
  SkBitmap bitmap = Make565(4, 4);
  SkBitmap src = SolidBitmap(3, 1, SK_ColorBLUE);
  *src.getAddr32(1, 0) = 0xFFFF0000;
  SkCanvas canvas(bitmap);
  SkIRect part = SkIRect::MakeXYWH(1, 0, 2, 1);
  // The part is source columns 1–2, red then blue, stretched to a 4×2 destination. Each source
  // pixel covers a 2×2 block, so x 0–1 are red and x 2–3 blue on rows 1–2, while rows 0 and 3 stay
  // blank.
  canvas.drawBitmapRect(src, &part, SkRect::MakeLTRB(0, 1, 4, 3));
  EXPECT_EQ(kRed565, *bitmap.getAddr16(0, 1));
  EXPECT_EQ(kRed565, *bitmap.getAddr16(1, 2));
  EXPECT_EQ(kBlue565, *bitmap.getAddr16(2, 1));
  EXPECT_EQ(kBlue565, *bitmap.getAddr16(3, 2));
  EXPECT_EQ(0, *bitmap.getAddr16(0, 0));
  EXPECT_EQ(0, *bitmap.getAddr16(3, 3));
}

TEST(SkCanvasTest, RepeatingBitmapShaderTilesWithItsLocalMatrix) {
  SkBitmap bitmap = Make565(5, 1);
  SkBitmap tile = SolidBitmap(2, 1, SK_ColorRED);
  *tile.getAddr32(1, 0) = 0xFF0000FF;
  SkShader* shader =
      SkShader::CreateBitmapShader(tile, SkShader::kRepeat_TileMode, SkShader::kRepeat_TileMode);
  SkMatrix local;
  // The tile is red then blue. With the local translate, device x samples tile x−1 modulo 2, so x
  // 0 reads tile pixel 1 (blue) and x 1 reads pixel 0 (red), alternating along the row.
  local.setTranslate(1, 0);
  shader->setLocalMatrix(local);
  SkPaint paint;
  paint.setShader(shader)->unref();
  SkCanvas canvas(bitmap);
  canvas.drawPaint(paint);
  uint16_t expected[5] = {kBlue565, kRed565, kBlue565, kRed565, kBlue565};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(expected[x], *bitmap.getAddr16(x, 0)) << x;
}

TEST(SkCanvasTest, GradientsRunBetweenTheirColours) {
  SkBitmap bitmap = Make565(100, 100);
  SkCanvas canvas(bitmap);
  SkPoint pts[2] = {{0, 0}, {100, 0}};
  SkColor colors[2] = {SK_ColorBLACK, SK_ColorWHITE};
  SkPaint paint;
  paint
      .setShader(SkGradientShader::CreateLinear(pts, colors, nullptr, 2, SkShader::kClamp_TileMode))
      ->unref();
  canvas.drawRect(SkRect::MakeWH(100, 50), paint);
  paint
      .setShader(SkGradientShader::CreateRadial(SkPoint::Make(50, 75), 25, colors, nullptr, 2,
                                                SkShader::kClamp_TileMode))
      ->unref();
  canvas.drawRect(SkRect::MakeLTRB(0, 50, 100, 100), paint);
  // The linear gradient runs from black at x 0 to white at x 100 over the top half. At x 50 the
  // 5-bit red field must sit strictly between 12 and 20 of its 0–31 range.
  EXPECT_LT(*bitmap.getAddr16(0, 10), 0x0841);
  EXPECT_GT(*bitmap.getAddr16(99, 10), 0xF000);
  uint16_t middle = *bitmap.getAddr16(50, 10);
  EXPECT_GT(middle >> 11, 12);
  EXPECT_LT(middle >> 11, 20);
  // The radial gradient is black at its centre (50,75). The point (0,99) lies about 55 units away,
  // beyond radius 25, so clamping makes it pure white.
  EXPECT_LT(*bitmap.getAddr16(50, 75), 0x0841);
  EXPECT_EQ(kWhite565, *bitmap.getAddr16(0, 99));
  EXPECT_EQ(nullptr,
            SkGradientShader::CreateLinear(pts, colors, nullptr, 1, SkShader::kClamp_TileMode));
}

TEST(SkCanvasTest, RotationTurnsShapesAroundTheOrigin) {
  SkBitmap bitmap = Make565(4, 4);
  SkCanvas canvas(bitmap);
  canvas.translate(4, 0);
  canvas.rotate(90);
  // Local x runs down the bitmap, local y runs to the left.
  canvas.drawRect(SkRect::MakeLTRB(0, 0, 2, 1), ColorPaint(SK_ColorWHITE));
  // The translate and the 90° turn map local (x, y) to device (4 − y, x). The rect's x 0–2, y 0–1
  // therefore lands on column 3, rows 0–1.
  EXPECT_EQ("...#\n...#\n....\n....\n", Shape(bitmap));
}

TEST(SkCanvasTest, AntiAliasedShapesBlendTheirEdges) {
  SkBitmap bitmap = Make565(20, 20);
  SkCanvas canvas(bitmap);
  SkPaint paint = ColorPaint(SK_ColorWHITE);
  paint.setAntiAlias(true);
  paint.setStyle(SkPaint::kStroke_Style);
  paint.setStrokeWidth(2);
  canvas.drawRoundRect(SkRect::MakeLTRB(2, 2, 18, 18), 5, 5, paint);
  canvas.drawCircle(10, 10, 3, ColorPaint(SK_ColorWHITE));
  // The width-2 stroke centred on y 2 covers y 1–3, so pixel row 2 is fully white. The pixel
  // (10,5) lies between the stroke's inner edge at y 3 and the circle's top at y 7, so it stays
  // blank.
  EXPECT_EQ(kWhite565, *bitmap.getAddr16(10, 2));
  EXPECT_EQ(0, *bitmap.getAddr16(10, 5));
  EXPECT_EQ(kWhite565, *bitmap.getAddr16(10, 10));
  int partial = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      partial += *bitmap.getAddr16(x, y) != 0 && *bitmap.getAddr16(x, y) != kWhite565;
  EXPECT_GT(partial, 4);
}

namespace {

// Keeps the last matrix and clip the canvas pushed and counts the pushes, so a test can check when
// the canvas informs its device and with what values.
class RecordingDevice : public SkDevice {
 public:
  explicit RecordingDevice(const SkBitmap& bitmap) : SkDevice(bitmap) {}
  void setMatrixClip(const SkMatrix& matrix, const SkRegion& clip) override {
    matrix_ = matrix;
    clip_ = clip;
    ++calls_;
  }
  SkMatrix matrix_;
  SkRegion clip_;
  int calls_ = 0;
};

}  // namespace

TEST(SkCanvasTest, DeviceFollowsMatrixAndClip) {
  RecordingDevice* device = new RecordingDevice(Make565(8, 8));
  SkCanvas canvas(device);
  // The canvas holds its own reference. After the test drops its reference, the device lives as
  // long as the canvas does.
  EXPECT_EQ(2, device->getRefCnt());
  device->unref();
  EXPECT_EQ(SkIRect::MakeWH(8, 8), device->clip_.getBounds());
  canvas.translate(2, 3);
  EXPECT_EQ(2, device->matrix_.getTranslateX());
  canvas.clipRect(SkRect::MakeWH(3, 3));
  // The local 3×3 clip, shifted by the translate (2,3), reaches the device as (2,3,5,6) in device
  // pixels.
  EXPECT_EQ(SkIRect::MakeLTRB(2, 3, 5, 6), device->clip_.getBounds());
  int calls = device->calls_;
  canvas.clipRect(SkRect::MakeLTRB(10, 10, 11, 11));
  EXPECT_TRUE(device->clip_.isEmpty());
  EXPECT_GT(device->calls_, calls);
  EXPECT_EQ(device, canvas.getTopDevice());
}

namespace {

// A 565 canvas whose every pixel differs, so blending shows everywhere.
SkBitmap Patterned565(int w, int h) {
  SkBitmap bitmap = Make565(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) *bitmap.getAddr16(x, y) = static_cast<uint16_t>(x * 977 + y * 131);
  return bitmap;
}

// Builds a 13×9 source in the given config whose pixels vary by position. In the 8888 form, alpha
// varies across the icon and the colours are premultiplied, so blending shows.
SkBitmap Icon(SkBitmap::Config config) {
  SkBitmap icon;
  icon.setConfig(config, 13, 9);
  EXPECT_TRUE(icon.allocPixels());
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) {
      if (config == SkBitmap::kRGB_565_Config)
        *icon.getAddr16(x, y) = static_cast<uint16_t>(x * 4099 + y * 37);
      else
        *icon.getAddr32(x, y) = SkPreMultiplyARGB((x * 20 + y * 7) & 0xFF, 200, x * 19, y * 28);
    }
  return icon;
}

}  // namespace

// Unscaled bitmaps on whole pixels skip cairo; a clip path that covers the
// whole canvas sends the same drawing through cairo, and the pixels agree.
TEST(SkCanvasTest, UnscaledBitmapsGiveCairosPixels) {
  struct Case {
    const char* name;
    SkBitmap::Config config;
    int alpha;
    SkXfermode::Mode mode;
    SkScalar x, y;
    bool clip;
  } cases[] = {
      {"8888 over", SkBitmap::kARGB_8888_Config, 255, SkXfermode::kSrcOver_Mode, 3, 4, false},
      {"8888 over, cut by the edges", SkBitmap::kARGB_8888_Config, 255,
       SkXfermode::kSrcOver_Mode, -5, 17, false},
      {"8888 over, clipped", SkBitmap::kARGB_8888_Config, 255, SkXfermode::kSrcOver_Mode, 8, 6,
       true},
      {"8888 over with alpha", SkBitmap::kARGB_8888_Config, 140, SkXfermode::kSrcOver_Mode, 2, 1,
       false},
      {"8888 source", SkBitmap::kARGB_8888_Config, 255, SkXfermode::kSrc_Mode, 9, 2, true},
      {"565 over", SkBitmap::kRGB_565_Config, 255, SkXfermode::kSrcOver_Mode, 1, 12, false},
      {"565 over with alpha", SkBitmap::kRGB_565_Config, 77, SkXfermode::kSrcOver_Mode, 6, 3,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SkBitmap icon = Icon(c.config);
    SkPaint paint;
    paint.setAlpha(c.alpha);
    paint.setXfermodeMode(c.mode);
    SkBitmap direct = Patterned565(24, 20), through_cairo = Patterned565(24, 20);
    SkCanvas a(direct), b(through_cairo);
    SkPath everything;
    everything.addRect(SkRect::MakeWH(24, 20));
    b.clipPath(everything);
    for (SkCanvas* canvas : {&a, &b}) {
      canvas->translate(1, -1);
      // The icon sits partly or wholly inside the 24×20 canvas. For example, after the (1,-1)
      // translate, the -5, 17 case spans x -4 to 9 and y 16 to 25, so it runs off the left and
      // bottom edges.
      if (c.clip) canvas->clipRect(SkRect::MakeLTRB(4, 4, 16, 12));
      canvas->drawBitmap(icon, c.x, c.y, &paint);
      const SkIRect part = SkIRect::MakeXYWH(2, 1, 7, 5);
      // The 7×5 part goes into a 7×5 destination at swapped coordinates, so this draw is unscaled
      // too.
      canvas->drawBitmapRect(icon, &part, SkRect::MakeXYWH(c.y, c.x, 7, 5), &paint);
    }
    int differing = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x)
        differing += *direct.getAddr16(x, y) != *through_cairo.getAddr16(x, y);
    EXPECT_EQ(0, differing);
  }
}
