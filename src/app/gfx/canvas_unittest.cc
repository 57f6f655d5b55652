/*
 * Tests gfx::Canvas's text and drawing by reading back the pixels they produce. A fixture loads
 * the resource bundle once for the suite. It also provides helpers that read RGB565 pixels from
 * the top device and find the bounding box of ink on a white page. The cases check the DrawTextW
 * format mapping, text measuring, ellipsis, wrapping, and translation and clipping for text. They
 * also check the focus pattern, hairlines, scaled and same-size bitmap copies and tiling. The last
 * case copies a full page to a window and compares it with the screen.
 */
#include "app/gfx/canvas.h"

#include <unistd.h>

#include <sys/stat.h>

#include <string>

#include "app/gfx/bitmap_platform_device.h"
#include "app/gfx/font.h"
#include "app/resource_bundle.h"
#include "app/resource_bundle_test_util.h"
#include "gtest/gtest.h"

namespace gfx {

namespace {

// A long run of CJK text with no ASCII spaces, so lines can only break between characters.
const char16_t kLongChinese[] = u"联系人同步已完成，共有一百二十三位联系人更新了头像和电话号码";

class CanvasTest : public testing::Test {
 protected:
  // Runs once for the suite, before any test creates the fixture's font.
  static void SetUpTestSuite() { EnsureResourceBundleForTesting(); }

  static const SkBitmap& Pixels(Canvas& canvas) {
    return canvas.getTopPlatformDevice().accessBitmap(false);
  }
  static uint16_t At(Canvas& canvas, int x, int y) { return *Pixels(canvas).getAddr16(x, y); }

  // The bounding box of the pixels that are not `background`; empty when
  // there are none.
  static SkIRect Ink(Canvas& canvas, uint16_t background = 0xFFFF) {
    const SkBitmap& bitmap = Pixels(canvas);
    // The box starts inverted, with left at the width and right at 0, so the first ink pixel sets
    // all four edges. If no ink is found, left stays at or past right and the box is made empty.
    SkIRect box = SkIRect::MakeLTRB(bitmap.width(), bitmap.height(), 0, 0);
    for (int y = 0; y < bitmap.height(); ++y) {
      for (int x = 0; x < bitmap.width(); ++x) {
        if (*bitmap.getAddr16(x, y) == background) continue;
        box.fLeft = std::min(box.fLeft, x);
        box.fTop = std::min(box.fTop, y);
        box.fRight = std::max(box.fRight, x + 1);
        box.fBottom = std::max(box.fBottom, y + 1);
      }
    }
    if (box.fLeft >= box.fRight) box.setEmpty();
    return box;
  }

  static bool Contains(const SkIRect& outer, const SkIRect& inner) {
    return inner.fLeft >= outer.fLeft && inner.fTop >= outer.fTop &&
           inner.fRight <= outer.fRight && inner.fBottom <= outer.fBottom;
  }

  // 4000 pixels covers every canvas used here; the kit clips the rest.
  static void White(Canvas& canvas) { canvas.FillRectInt(SK_ColorWHITE, 0, 0, 4000, 4000); }

  Font font_ = Font::CreateFont(u"", 16);
};

TEST_F(CanvasTest, ComputeFormatFlags) {
  // The expected values are raw DrawTextW bits. No flags gives 0x8824: DT_END_ELLIPSIS 0x8000,
  // DT_NOPREFIX 0x800, DT_SINGLELINE 0x20 and DT_VCENTER 0x4, with no alignment bit for a left
  // default.
  struct Case {
    int flags;
    int format;
  } cases[] = {
      {0, 0x8824},
      {Canvas::SHOW_PREFIX, 0x8024},
      {Canvas::NO_ELLIPSIS, 0x0824},
      {Canvas::SHOW_PREFIX | Canvas::NO_ELLIPSIS, 0x0024},
      {Canvas::MULTI_LINE, 0x0814},
      {Canvas::MULTI_LINE | Canvas::SHOW_PREFIX, 0x0014},
      {Canvas::MULTI_LINE | Canvas::CHARACTER_BREAK, 0x2814},
      {Canvas::MULTI_LINE | Canvas::CHARACTER_BREAK | Canvas::SHOW_PREFIX, 0x2014},
      {Canvas::MULTI_LINE | Canvas::TEXT_VALIGN_TOP, 0x0810},
      {Canvas::MULTI_LINE | Canvas::TEXT_VALIGN_BOTTOM | Canvas::TEXT_ALIGN_RIGHT, 0x081A},
      {Canvas::TEXT_VALIGN_TOP, 0x8820},
      {Canvas::TEXT_VALIGN_BOTTOM, 0x8828},
      {Canvas::TEXT_VALIGN_MIDDLE | Canvas::TEXT_ALIGN_CENTER, 0x8825},
      {Canvas::TEXT_ALIGN_CENTER | Canvas::TEXT_ALIGN_RIGHT, 0x8825},
      {Canvas::TEXT_ALIGN_LEFT | Canvas::TEXT_ALIGN_RIGHT, 0x8826},
      {Canvas::FORCE_RTL_DIRECTIONALITY, 0x28824},
  };
  // 0x2000 is DT_EDITCONTROL from CHARACTER_BREAK, and 0x20000 is DT_RTLREADING. The hex flags in
  // the failure message name the failing case.
  for (const Case& c : cases) {
    EXPECT_EQ(c.format, Canvas::ComputeFormatFlags(c.flags)) << std::hex << c.flags;
  }
}

TEST_F(CanvasTest, SizeStringInt) {
  int line = font_.GetHeight();
  int full = font_.GetStringWidth(kLongChinese);
  struct Case {
    const char16_t* text;
    int width, flags;
    int out_width, out_height;
  } cases[] = {
      // Width 0 on one line: as wide as the text. (On several lines it
      // would start from width 1: one character a line.)
      {kLongChinese, 0, 0, full, line},
      {u"", 0, 0, 0, line},
      // Several lines of at most 100 pixels; CJK breaks between characters.
      {kLongChinese, 100, Canvas::MULTI_LINE, -1, -1},
      {u"第一行\n第二行\n第三行", 200, Canvas::MULTI_LINE, font_.GetStringWidth(u"第一行"), 3 * line},
      // An unbreakable Latin word widens the rectangle unless words may break.
      {u"abcdefghijklmnop", 30, Canvas::MULTI_LINE, font_.GetStringWidth(u"abcdefghijklmnop"),
       line},
  };
  for (const Case& c : cases) {
    // h starts at 0, and DT_CALCRECT sets it from the text.
    int w = c.width, h = 0;
    Canvas::SizeStringInt(c.text, font_, &w, &h, c.flags);
    // An out_width of -1 marks the wrapped case, which is checked by bounds. The width used is at
    // most 100 pixels but within one CJK glyph of it. The height is a whole number of lines, at
    // least the rounded-up quotient full / w.
    if (c.out_width < 0) {
      EXPECT_LE(w, c.width);
      EXPECT_GT(w, c.width - font_.GetStringWidth(u"联"));
      int lines = (full + w - 1) / w;
      EXPECT_GE(h, lines * line);
      EXPECT_LE(h, (lines + 1) * line);
      EXPECT_EQ(0, h % line);
    } else {
      EXPECT_EQ(c.out_width, w) << c.width;
      EXPECT_EQ(c.out_height, h) << c.width;
    }
  }
  // With CHARACTER_BREAK the same word is split to fit 30 pixels, so the width stays within 30 and
  // the height grows past one line.
  int w = 30, h = 0;
  Canvas::SizeStringInt(u"abcdefghijklmnop", font_, &w, &h,
                        Canvas::MULTI_LINE | Canvas::CHARACTER_BREAK);
  EXPECT_LE(w, 30);
  EXPECT_GT(h, line);
}

TEST_F(CanvasTest, DrawStringIntStaysInItsRectangleAndEllipsizes) {
  Canvas plain(300, 120, true), cut(300, 120, true);
  White(plain);
  White(cut);
  plain.DrawStringWithFlags(kLongChinese, font_, SK_ColorBLACK, 10, 20, 200, 40,
                            Canvas::NO_ELLIPSIS);
  // Same text and rectangle, but with the default flags, so the cut line ends in an ellipsis.
  cut.DrawStringInt(kLongChinese, font_, SK_ColorBLACK, 10, 20, 200, 40);
  SkIRect rect = SkIRect::MakeXYWH(10, 20, 200, 40);
  SkIRect plain_ink = Ink(plain), cut_ink = Ink(cut);
  ASSERT_FALSE(plain_ink.isEmpty());
  EXPECT_TRUE(Contains(rect, plain_ink));
  EXPECT_TRUE(Contains(rect, cut_ink));
  // Both start at the left edge; the ellipsis replaces the end of the line.
  EXPECT_EQ(plain_ink.fLeft, cut_ink.fLeft);
  bool differ = false;
  // Some pixel inside the rectangle must differ between the two, and the ellipsis is what makes it
  // differ.
  for (int x = 10; x < 210 && !differ; ++x)
    for (int y = 20; y < 60 && !differ; ++y) differ = At(plain, x, y) != At(cut, x, y);
  EXPECT_TRUE(differ);
  // Centred vertically on one line.
  int middle = (plain_ink.fTop + plain_ink.fBottom) / 2;
  // The rectangle spans y 20 to 60, so its centre is 40. The ink's middle must lie within half a
  // line of it.
  EXPECT_NEAR(40, middle, font_.GetHeight() / 2);
}

TEST_F(CanvasTest, MultiLineTextWrapsInsideItsWidth) {
  Canvas canvas(300, 200, true);
  White(canvas);
  canvas.DrawStringWithFlags(kLongChinese, font_, SK_ColorBLACK, 0, 0, 120, 200,
                             Canvas::MULTI_LINE | Canvas::TEXT_VALIGN_TOP);
  SkIRect ink = Ink(canvas);
  EXPECT_LE(ink.fRight, 120);
  int w = 120, h = 0;
  Canvas::SizeStringInt(kLongChinese, font_, &w, &h, Canvas::MULTI_LINE);
  // The ink's bottom lies within the last line of the height SizeStringInt reports for the same
  // 120-pixel width.
  EXPECT_GT(ink.fBottom, h - font_.GetHeight());
  EXPECT_LE(ink.fBottom, h);
}

TEST_F(CanvasTest, TextFollowsTranslationAndClip) {
  Canvas moved(200, 100, true), reference(200, 100, true);
  White(moved);
  White(reference);
  reference.DrawStringInt(u"你好 wuzo", font_, SK_ColorBLUE, 5, 7, 150, 30);
  moved.TranslateInt(5, 7);
  moved.DrawStringInt(u"你好 wuzo", font_, SK_ColorBLUE, 0, 0, 150, 30);
  // Drawing at (0, 0) after TranslateInt(5, 7) must match drawing at (5, 7), pixel for pixel.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(At(reference, x, y), At(moved, x, y)) << x << "," << y;

  Canvas clipped(200, 100, true);
  White(clipped);
  // True, because the clip from x 0 to 40 is not empty.
  EXPECT_TRUE(clipped.ClipRectInt(0, 0, 40, 100));
  clipped.DrawStringInt(u"你好 wuzo", font_, SK_ColorBLUE, 0, 0, 150, 30);
  EXPECT_LE(Ink(clipped).fRight, 40);
  // Outside the clip nothing is drawn at all.
  clipped.DrawStringInt(u"你好", font_, SK_ColorBLUE, 60, 50, 100, 30);
  // The second string's rectangle starts at x 60, outside the clip, so the ink still ends by y 30.
  EXPECT_LE(Ink(clipped).fBottom, 30);
}

TEST_F(CanvasTest, ShapesAndFocusRect) {
  Canvas canvas(20, 20, true);
  canvas.FillRectInt(SK_ColorWHITE, 0, 0, 20, 20);
  canvas.DrawFocusRect(0, 0, 10, 10);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      // Only the one-pixel ring is drawn. On it the pattern is grey where x + y is odd, as in the
      // focus bitmap at its origin.
      bool ring = x == 0 || y == 0 || x == 9 || y == 9;
      uint16_t expected = ring && (x + y) % 2 ? 0x8C51 : 0xFFFF;  // 0x888888 in 565
      EXPECT_EQ(expected, At(canvas, x, y)) << x << "," << y;
    }
  }
  canvas.DrawRectInt(SK_ColorBLACK, 12, 12, 4, 3);
  // A frame with w 4 and h 3 at (12, 12) covers pixels 12 to 15 by 12 to 14. (15, 14) is its
  // corner, (13, 13) lies inside it and (16, 12) lies beyond it.
  EXPECT_EQ(0, At(canvas, 12, 12));
  EXPECT_EQ(0, At(canvas, 15, 14));
  EXPECT_EQ(0xFFFF, At(canvas, 13, 13));
  EXPECT_EQ(0xFFFF, At(canvas, 16, 12));
  canvas.DrawLineInt(SK_ColorRED, 0, 19, 5, 19);
  // The line from x 0 to x 5 covers x 0 to 4, so the end point (5, 19) stays white.
  EXPECT_EQ(0xF800, At(canvas, 4, 19));
  EXPECT_EQ(0xFFFF, At(canvas, 5, 19));
}

TEST_F(CanvasTest, BitmapRectToRectAndTiling) {
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, 2, 2);
  bitmap.allocPixels();
  *bitmap.getAddr32(0, 0) = 0xFFFF0000;
  *bitmap.getAddr32(1, 0) = 0xFF00FF00;
  *bitmap.getAddr32(0, 1) = 0xFF0000FF;
  *bitmap.getAddr32(1, 1) = 0xFF000000;
  bitmap.setIsOpaque(true);

  Canvas canvas(16, 16, true);
  White(canvas);
  // A 2×2 source drawn into 4×4 at (4, 4) makes each source pixel a 2×2 block: green at x 6 to 7,
  // blue at y 6 to 7, and nothing past (7, 7).
  canvas.DrawBitmapRectToRect(bitmap, 0, 0, 2, 2, 4, 4, 4, 4, false);
  EXPECT_EQ(0xF800, At(canvas, 4, 4));
  EXPECT_EQ(0xF800, At(canvas, 5, 5));
  EXPECT_EQ(0x07E0, At(canvas, 6, 4));
  EXPECT_EQ(0x001F, At(canvas, 4, 7));
  EXPECT_EQ(0x0000, At(canvas, 7, 7));
  EXPECT_EQ(0xFFFF, At(canvas, 8, 8));
  // Same size: copied as is, from the source rectangle.
  canvas.DrawBitmapRectToRect(bitmap, 1, 0, 1, 2, 0, 0, 1, 2, false);
  EXPECT_EQ(0x07E0, At(canvas, 0, 0));
  EXPECT_EQ(0x0000, At(canvas, 0, 1));
  // An empty destination draws nothing.
  canvas.DrawBitmapRectToRect(bitmap, 0, 0, 2, 2, 10, 10, 4, 0, false);
  EXPECT_EQ(0xFFFF, At(canvas, 10, 10));

  // The bitmap's point (1, 1) lands on (10, 10), repeated over 3×3 pixels.
  canvas.TileImageIntFrom(bitmap, 1, 1, 10, 10, 3, 3);
  // The bitmap repeats: (11, 10) takes the wrapped pixel (0, 1), blue, and (11, 11) takes (0, 0),
  // red. (12, 12) repeats (1, 1), black, and (13, 13) lies outside the 3×3 area.
  EXPECT_EQ(0x0000, At(canvas, 10, 10));
  EXPECT_EQ(0x001F, At(canvas, 11, 10));
  EXPECT_EQ(0x07E0, At(canvas, 10, 11));
  EXPECT_EQ(0xF800, At(canvas, 11, 11));
  EXPECT_EQ(0x0000, At(canvas, 12, 12));
  EXPECT_EQ(0xFFFF, At(canvas, 13, 13));
  EXPECT_EQ(0xFFFF, At(canvas, 9, 9));
}

// Leaves every message to the default window procedure.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

TEST_F(CanvasTest, TextReachesTheScreen) {
  platform::InitScreen();
  WNDCLASSW wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = u"WuzoCanvasTest";
  RegisterClassW(&wc);
  RECT work = platform::WorkArea();
  HWND hwnd = CreateWindowExW(0, u"WuzoCanvasTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, work.right,
                              work.bottom, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, hwnd);

  int width = work.right - work.left, height = work.bottom - work.top;
  Canvas canvas(width, height, true);
  canvas.FillRectInt(SK_ColorWHITE, 0, 0, width, height);
  // A coloured title bar 60 pixels high, which the white title text is drawn on.
  canvas.FillRectInt(SkColorSetRGB(0x31, 0x6A, 0xC5), 0, 0, width, 60);
  Font title = font_.DeriveFontBySize(8);
  canvas.DrawStringInt(u"通讯录 wuzo", title, SK_ColorWHITE, 16, 0, width - 32, 60);
  canvas.DrawStringWithFlags(kLongChinese, font_, SK_ColorBLACK, 16, 80, width - 32, 200,
                             Canvas::MULTI_LINE | Canvas::TEXT_VALIGN_TOP);
  canvas.DrawStringInt(kLongChinese, font_, SK_ColorBLACK, 16, 200, 200, 30);
  // A red frame drawn around the cut single-line text marks its rectangle on screen.
  canvas.DrawRectInt(SK_ColorRED, 16, 200, 200, 30);
  canvas.TranslateInt(16, 260);
  // With SHOW_PREFIX, "&" marks the next character as a mnemonic and "&&" prints a single "&".
  canvas.DrawStringWithFlags(u"按 &Tab 键切换 && 继续", font_, SkColorSetRGB(0, 0x80, 0), 0, 0,
                             width, 30, Canvas::SHOW_PREFIX);

  HDC dc = GetDC(hwnd);
  // The whole device is copied onto the window's DC at its origin.
  canvas.getTopPlatformDevice().DrawToHDC(dc, 0, 0, nullptr);
  ReleaseDC(hwnd, dc);

  // The process id keeps runs in parallel from writing to the same file name.
  std::string png = testing::TempDir() + "wuzo_canvas_text_" +
                      std::to_string(getpid()) + ".png";
  ASSERT_TRUE(platform::SaveScreenPng(png));
  struct stat info = {};
  ASSERT_EQ(0, stat(png.c_str(), &info));
  EXPECT_GT(info.st_size, 1000);
  {
    // The screen lock is held while three pixels of the title bar are compared with screen row 30
    // + work.top at the same x.
    std::lock_guard<std::mutex> hold(platform::ScreenLock());
    platform::Surface screen = platform::ScreenSurface();
    for (int x : {20, 100, 300})
      EXPECT_EQ(At(canvas, x, 30), reinterpret_cast<uint16_t*>(screen.Row(30 + work.top))[x]);
  }
  DestroyWindow(hwnd);
  // Pending work runs after DestroyWindow, before the class is unregistered.
  platform::RunUntilIdle();
  UnregisterClassW(u"WuzoCanvasTest", nullptr);
}

}  // namespace

}  // namespace gfx
