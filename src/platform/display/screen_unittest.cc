/*
 * Tests the screen's default size, lazy composition and PNG dump, blit clipping at the clip and at
 * the screen edges, and input injection. The composition test draws a title bar and Chinese text
 * through GDI calls into a surface of its own, then blits it onto the screen through a composer of
 * its own. It restores the window composer at its end. All tests share the one process-wide
 * screen.
 */
#include "platform/display/screen.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi_brush.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/display/screen_windows.h"
#include "platform/gdi/text.h"

namespace {

// The process id keeps concurrent test runs from overwriting each other's file. The directory
// comes from TMPDIR, falling back to /tmp.
std::string TempPng(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/wuzo_screen_" + std::to_string(getpid()) + "_" + name;
}

// Reads an RGB PNG back.
bool ReadPng(const std::string& path, int* w, int* h, std::vector<uint8_t>* rgb) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set after begin_read, so libpng converts whatever format is stored to 8-bit RGB.
  // PNG_IMAGE_SIZE then sizes the buffer for that format.
  image.format = PNG_FORMAT_RGB;
  *w = static_cast<int>(image.width);
  *h = static_cast<int>(image.height);
  rgb->resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) != 0;
}

}  // namespace

TEST(ScreenTest, DefaultsToAHighResolutionPortraitScreen) {
  // State() reads this variable, so the default size cannot be checked while it is set.
  if (std::getenv("WUZO_SCREEN")) GTEST_SKIP() << "screen size set by the environment";
  EXPECT_EQ(480, platform::ScreenWidth());
  EXPECT_EQ(800, platform::ScreenHeight());
  EXPECT_TRUE(platform::IsHighResolutionScreen());
  platform::Surface s = platform::ScreenSurface();
  // 480 pixels × 2 bytes.
  EXPECT_EQ(960, s.stride);
  EXPECT_EQ(16, s.bpp);
}

TEST(ScreenTest, ComposesLazilyAndSavesTextAndShapesAsPng) {
  // A "window" surface the composer copies onto the screen, as the window
  // system does with its windows.
  const int w = 300, h = 120;
  // A 300 × 120 RGB565 buffer with stride w × 2 = 600 bytes.
  std::vector<uint16_t> pixels(w * h, 0);
  platform::Surface window;
  window.bits = reinterpret_cast<uint8_t*>(pixels.data());
  window.width = w;
  window.height = h;
  window.stride = w * 2;
  platform::InitScreen();
  int compositions = 0;
  // Counts its runs and copies the whole window to (20, 40), taking ScreenLock as BlitToScreen
  // requires.
  platform::SetScreenComposer([&] {
    ++compositions;
    std::lock_guard<std::mutex> hold(platform::ScreenLock());
    platform::GdiRegion clip(RECT{0, 0, 480, 800});
    platform::BlitToScreen(window, RECT{0, 0, w, h}, 20, 40, &clip);
  });

  HDC dc = platform::CreateSurfaceDC(window, nullptr);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
  HBRUSH blue = CreateSolidBrush(RGB(0x31, 0x6A, 0xC5));
  RECT bar{0, 0, w, 30};
  FillRect(dc, &bar, blue);
  DeleteObject(blue);
  LOGFONTW lf{};
  lf.lfHeight = -24;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  RECT title{8, 0, w, 30};
  DrawTextW(dc, u"联系人 Contacts", -1, &title, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT body{8, 36, w - 8, h};
  DrawTextW(dc, u"你好，世界！这是一段需要自动换行的中文文字。", -1, &body,
            DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);

  std::string path = TempPng("text.png");
  // With no staleness check given, only this dirty flag makes the first dump compose. The second
  // dump sees nothing dirty and skips the composer.
  platform::InvalidateScreen();
  ASSERT_TRUE(platform::SaveScreenPng(path));
  EXPECT_EQ(1, compositions);
  ASSERT_TRUE(platform::SaveScreenPng(path));
  EXPECT_EQ(1, compositions) << "nothing changed, nothing composed";

  int pw, ph;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadPng(path, &pw, &ph, &rgb));
  EXPECT_EQ(platform::ScreenWidth(), pw);
  EXPECT_EQ(platform::ScreenHeight(), ph);
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * pw + x) * 3];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  // Lies outside the blitted rectangle at (20, 40)–(320, 160).
  EXPECT_EQ(0, pixel(0, 0));                           // outside the window
  // The window's bottom-right pixel is (319, 159), filled white by COLOR_WINDOW and unchanged by
  // the RGB565 round trip.
  EXPECT_EQ(0xFFFFFF, pixel(20 + w - 1, 40 + h - 1));  // the window's white
  unsigned r, g, b;
  // Packing to RGB565 drops low bits, so the expected bar colour is computed through the same
  // round trip.
  platform::UnpackRgb565(platform::PackRgb565(0x31, 0x6A, 0xC5), &r, &g, &b);
  EXPECT_EQ(static_cast<int>((r << 16) | (g << 8) | b), pixel(20 + w - 1, 40));  // the bar
  // Text ink in the body: some dark pixels in the second line of text.
  int dark = 0;
  // Screen rows 106..135 are the body top (40 + 36) plus one 30-pixel line, that is, the second
  // line of text. Columns run from the body's left edge, 28, to its right edge, 312.
  for (int y = 40 + 36 + 30; y < 40 + 36 + 60; ++y)
    for (int x = 28; x < 20 + w - 8; ++x) dark += pixel(x, y) < 0x404040;
  EXPECT_GT(dark, 50);
  // Each text where it was drawn: the white title on the bar from its inset
  // on, the body's first character in its first cell, and no body ink outside
  // the body's rectangle.
  auto count = [&](int left, int top, int right, int bottom, bool light) {
    // Light counts pixels whose three channels are all above 0xC0; dark counts packed values below
    // 0x404040.
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const int p = pixel(x, y);
        const bool all_high = (p >> 16) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0;
        n += light ? all_high : p < 0x404040;
      }
    return n;
  };
  // Screen columns 20..27 are window columns 0..7, left of the title's inset of 8.
  EXPECT_EQ(0, count(20, 40, 28, 40 + 30, true)) << "title ink left of its rectangle";
  // A 24-pixel cell from x = 28, matching the font height of 24.
  EXPECT_GT(count(28, 40, 28 + 24, 40 + 30, true), 20) << "the title's first character";
  EXPECT_GT(count(28, 40 + 36, 28 + 24, 40 + 36 + 30, false), 20) << "the body's first character";
  // Below the bar, columns 20..27 lie left of the body's inset of 8.
  EXPECT_EQ(0, count(20, 40 + 30, 28, 40 + h, false)) << "body ink left of its rectangle";
  // Window columns 292..299, right of the body's right inset of 8.
  EXPECT_EQ(0, count(20 + w - 8, 40 + 30, 20 + w, 40 + h, false)) << "body ink right of it";
  // Setting WUZO_KEEP_SCREEN_PNG keeps the dump for inspection.
  if (!std::getenv("WUZO_KEEP_SCREEN_PNG")) std::remove(path.c_str());
  // Puts back the window composer this test replaced.
  platform::InstallWindowSurfaces();
}

TEST(ScreenTest, BlitHonoursTheClipAndTheScreenEdges) {
  // A 4 × 4 all-white source; its stride is set to 8 bytes below.
  std::vector<uint16_t> pixels(4 * 4, 0xFFFF);
  platform::Surface src;
  src.bits = reinterpret_cast<uint8_t*>(pixels.data());
  src.width = 4;
  src.height = 4;
  src.stride = 8;
  // BlitToScreen requires ScreenLock. The screen is zeroed so that every pixel outside the blits
  // reads 0.
  std::lock_guard<std::mutex> hold(platform::ScreenLock());
  platform::Surface screen = platform::ScreenSurface();
  std::memset(screen.bits, 0, static_cast<size_t>(screen.stride) * screen.height);
  // The clip allows only column 1, rows 0..9. The first blit therefore paints (1, 0)–(1, 3), and
  // row 4 lies below the 4-row source.
  platform::GdiRegion clip(RECT{1, 0, 2, 10});
  platform::BlitToScreen(src, RECT{0, 0, 4, 4}, 0, 0, &clip);
  // Placed two pixels from the bottom-right corner, so only the source's top-left 2 × 2 lands on
  // the screen and the rest is cut at the edges.
  platform::BlitToScreen(src, RECT{0, 0, 4, 4}, screen.width - 2, screen.height - 2, nullptr);
  auto at = [&](int x, int y) { return reinterpret_cast<uint16_t*>(screen.Row(y))[x]; };
  EXPECT_EQ(0, at(0, 0));
  EXPECT_EQ(0xFFFF, at(1, 3));
  EXPECT_EQ(0, at(1, 4));
  EXPECT_EQ(0, at(2, 0));
  EXPECT_EQ(0xFFFF, at(screen.width - 1, screen.height - 1));
  EXPECT_EQ(0, at(screen.width - 3, screen.height - 1));
}

TEST(ScreenTest, InjectedInputReachesTheHandler) {
  std::vector<platform::ScreenInput> seen;
  // Only the first delivery is recorded: after the handler is cleared, the second delivery finds
  // no handler and is dropped.
  platform::SetScreenInputHandler([&](const platform::ScreenInput& in) { seen.push_back(in); });
  platform::ScreenInput down{platform::ScreenInput::kPenDown};
  down.x = 10;
  down.y = 20;
  platform::DeliverScreenInput(down);
  platform::SetScreenInputHandler(nullptr);
  platform::DeliverScreenInput(down);
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(20, seen[0].y);
}
