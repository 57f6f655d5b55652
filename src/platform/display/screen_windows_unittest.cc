/*
 * Creates real windows of a test class, each filling its paint area with a stored colour. After
 * ComposeScreen it reads screen pixels back to check z-order, child clipping, drawing through
 * GetDC, resizing, the size limit and window regions. SetUp reinstalls the window composer, which
 * another test may have replaced, and registers the class. TearDown destroys the windows left,
 * runs pending messages and unregisters the class.
 */
#include "platform/display/screen_windows.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/gdi/gdi_brush.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/gdi/region.h"
#include "platform/display/screen.h"
#include "platform/user/window.h"

namespace {

// Each window paints itself in the colour stored for it.
std::map<HWND, COLORREF>* g_colors = nullptr;

LRESULT CALLBACK PaintProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // The rectangle reaches past any client area used here, so the whole paint clip is filled.
    HBRUSH brush = CreateSolidBrush((*g_colors)[hwnd]);
    RECT all{-100, -100, 1000, 1000};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

class ScreenWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InitScreen();
    platform::InstallWindowSurfaces();
    g_colors = &colors_;
    WNDCLASSW wc{};
    wc.lpfnWndProc = PaintProc;
    wc.lpszClassName = u"WuzoScreenTest";
    RegisterClassW(&wc);
  }
  void TearDown() override {
    for (auto& c : colors_)
      if (IsWindow(c.first)) DestroyWindow(c.first);
    // Lets the pending destruction messages run before the class is unregistered.
    platform::RunUntilIdle();
    UnregisterClassW(u"WuzoScreenTest", nullptr);
    g_colors = nullptr;
  }
  HWND Make(HWND parent, RECT r, COLORREF color) {
    DWORD style = WS_VISIBLE | (parent ? WS_CHILD : WS_POPUP);
    HWND hwnd = CreateWindowExW(0, u"WuzoScreenTest", u"", style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    colors_[hwnd] = color;
    return hwnd;
  }
  uint16_t At(int x, int y) {
    // Composition is lazy, so each read composes first; the composer runs only when the screen is
    // dirty or its layout changed.
    platform::ComposeScreen();
    std::lock_guard<std::mutex> hold(platform::ScreenLock());
    platform::Surface s = platform::ScreenSurface();
    return reinterpret_cast<uint16_t*>(s.Row(y))[x];
  }
  std::map<HWND, COLORREF> colors_;
};

// Pure red, green and blue in RGB565.
constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;

}  // namespace

TEST_F(ScreenWindowsTest, WindowsAreComposedInZOrderAndChildrenClippedToTheirParent) {
  HWND bottom = Make(nullptr, RECT{0, 0, 100, 100}, RGB(255, 0, 0));
  HWND top = Make(nullptr, RECT{50, 50, 150, 150}, RGB(0, 255, 0));
  // The child sticks out of its parent at the right.
  Make(top, RECT{80, 10, 200, 30}, RGB(0, 0, 255));
  platform::RunUntilIdle();
  EXPECT_EQ(kRed, At(10, 10));
  EXPECT_EQ(kGreen, At(60, 60));  // the top window covers the bottom one
  EXPECT_EQ(kGreen, At(120, 120));
  // (140, 70) lies inside the child and inside the parent.
  EXPECT_EQ(kBlue, At(50 + 90, 50 + 20));
  // (160, 70) lies inside the child's rectangle but past the parent's edge at 150.
  EXPECT_EQ(0, At(50 + 110, 50 + 20));  // cut at the parent's edge
  EXPECT_EQ(0, At(200, 200));

  // Raising the bottom window recomposes without anyone invalidating.
  BringWindowToTop(bottom);
  platform::RunUntilIdle();
  EXPECT_EQ(kRed, At(60, 60));
  ShowWindow(bottom, SW_HIDE);
  platform::RunUntilIdle();
  EXPECT_EQ(kGreen, At(60, 60));
  // The hidden window drops out of the layout, and the cleared screen leaves its area black.
  EXPECT_EQ(0, At(10, 10));
}

TEST_F(ScreenWindowsTest, WindowDCsDrawIntoTheWindowsSurface) {
  HWND w = Make(nullptr, RECT{10, 20, 60, 70}, RGB(0, 0, 0));
  platform::RunUntilIdle();
  HDC dc = GetDC(w);
  ASSERT_NE(nullptr, dc);
  RECT box{0, 0, 5, 5};
  FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT clip;
  // A window DC covers the whole 50-pixel-wide client area.
  EXPECT_EQ(SIMPLEREGION, GetClipBox(dc, &clip));
  EXPECT_EQ(50, clip.right);
  EXPECT_EQ(1, ReleaseDC(w, dc));
  // (10, 20) is client (0, 0), painted white. (15, 25) is client (5, 5), just past the box's
  // exclusive right and bottom edges.
  EXPECT_EQ(0xFFFF, At(10, 20));
  EXPECT_EQ(0, At(15, 25));
  // Destroyed windows leave the screen and drop their surfaces.
  int surfaces = platform::WindowSurfaceCount();
  DestroyWindow(w);
  platform::RunUntilIdle();
  EXPECT_EQ(0, At(10, 20));
  // The destroyed window's surface was erased by the composition that At ran.
  EXPECT_EQ(surfaces - 1, platform::WindowSurfaceCount());
}

TEST_F(ScreenWindowsTest, AResizedWindowGetsASurfaceOfItsNewSize) {
  HWND w = Make(nullptr, RECT{0, 0, 20, 20}, RGB(255, 0, 0));
  platform::RunUntilIdle();
  // (30, 30) lies outside the 20 × 20 window.
  EXPECT_EQ(0, At(30, 30));
  MoveWindow(w, 0, 0, 40, 40, TRUE);
  platform::RunUntilIdle();
  // After the resize, the window gets a fresh 40 × 40 surface and repaints into it.
  EXPECT_EQ(kRed, At(30, 30));
  EXPECT_EQ(kRed, At(39, 39));
  // (40, 40) lies just past the new right and bottom edges.
  EXPECT_EQ(0, At(40, 40));
}

TEST_F(ScreenWindowsTest, AWindowAtTheSizeLimitHasASurfaceAndABiggerOneIsRefused) {
  // A width of exactly kMaxWindowExtent passes SurfaceFor's check, which refuses only larger
  // sizes.
  HWND w = Make(nullptr, RECT{0, 0, platform::kMaxWindowExtent, 2}, RGB(255, 0, 0));
  ASSERT_NE(nullptr, w);
  platform::RunUntilIdle();
  EXPECT_EQ(kRed, At(100, 1));
  // The refused move keeps the old size, so the old surface still shows.
  EXPECT_FALSE(MoveWindow(w, 0, 0, platform::kMaxWindowExtent + 1, 2, TRUE));
  platform::RunUntilIdle();
  EXPECT_EQ(kRed, At(100, 1));
}

TEST_F(ScreenWindowsTest, AWindowRegionClipsTheWindowItsChildrenAndThePen) {
  HWND under = Make(nullptr, RECT{0, 0, 200, 200}, RGB(255, 0, 0));
  HWND over = Make(under, RECT{20, 20, 120, 120}, RGB(0, 255, 0));
  Make(over, RECT{0, 0, 100, 10}, RGB(0, 0, 255));
  platform::RunUntilIdle();
  ASSERT_EQ(kGreen, At(100, 100));

  // Only the left half of the window (and of its child) shows and is hit.
  HRGN half = CreateRectRgn(0, 0, 50, 100);
  ASSERT_NE(0, SetWindowRgn(over, half, TRUE));
  platform::RunUntilIdle();
  EXPECT_EQ(kGreen, At(30, 100));
  EXPECT_EQ(kRed, At(100, 100));
  // The blue child at screen rows 20..30 shows only where the parent's region allows.
  EXPECT_EQ(kBlue, At(30, 25));
  EXPECT_EQ(kRed, At(100, 25));
  // Hit testing follows the region too: outside it, the point falls through to the window below.
  EXPECT_EQ(over, WindowFromPoint(POINT{30, 100}));
  EXPECT_EQ(under, WindowFromPoint(POINT{100, 100}));

  HRGN read = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(SIMPLEREGION, GetWindowRgn(over, read));
  RECT box{};
  GetRgnBox(read, &box);
  // The region read back keeps its window coordinates: right 50, bottom 100.
  EXPECT_EQ(50, box.right);
  EXPECT_EQ(100, box.bottom);

  // No region: the whole window again.
  ASSERT_NE(0, SetWindowRgn(over, nullptr, TRUE));
  platform::RunUntilIdle();
  EXPECT_EQ(kGreen, At(100, 100));
  EXPECT_EQ(over, WindowFromPoint(POINT{100, 100}));
  // GetWindowRgn reports ERROR when the window has no region.
  EXPECT_EQ(ERROR, GetWindowRgn(over, read));
  DeleteObject(read);
  // Setting a region on a null window fails with 0.
  EXPECT_EQ(0, SetWindowRgn(nullptr, nullptr, TRUE));
}
