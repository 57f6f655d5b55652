/*
 * Hosts a window class that paints itself green inside a 240x320 test widget, at 20,30 with a size
 * of 100x40. The tests check its parenting, position inside borders, visibility following an
 * ancestor, the white fill and window region while the host is partly outside its parent, platform
 * focus, and that the window survives the host being removed and deleted.
 */
#include "views/controls/native/native_view_host.h"

#include <unistd.h>

#include <string>

#include "base/message_loop.h"
#include "gtest/gtest.h"
#include "platform/gdi/gdi_brush.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/user/input.h"
#include "platform/gdi/region.h"
#include "platform/display/screen.h"
#include "platform/display/screen_windows.h"
#include "platform/user/window.h"
#include "views/border.h"
#include "views/canvas_pixels.h"
#include "views/widget/test_widget.h"

namespace views {
namespace {

// The hosted window paints itself green all over.
LRESULT CALLBACK GreenProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wparam, lparam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  // The fill is larger than any size the tests give the window, so the whole client area is green.
  RECT all{0, 0, 1000, 1000};
  FillRect(dc, &all, green);
  DeleteObject(green);
  EndPaint(hwnd, &ps);
  return 0;
}

class NativeViewHostTest : public testing::Test {
 protected:
  NativeViewHostTest() : widget_(gfx::Rect(0, 0, 240, 320)) {
    contents_ = new View;
    widget_.SetContentsView(contents_);
    parent_ = new View;
    parent_->SetBounds(0, 0, 240, 320);
    contents_->AddChildView(parent_);
    WNDCLASSW wc{};
    wc.lpfnWndProc = GreenProc;
    wc.lpszClassName = u"WuzoHostedTest";
    RegisterClassW(&wc);
    // Made under another window first, then taken over by the host.
    other_ = CreateWindowW(u"WuzoHostedTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
    // The window starts as a child of another window, so Attach must reparent it to the widget's
    // window.
    hosted_ = CreateWindowW(u"WuzoHostedTest", u"", WS_CHILD, 0, 0, 10, 10, other_, nullptr,
                            nullptr, nullptr);
    host_ = new NativeViewHost;
    host_->SetBounds(20, 30, 100, 40);
    // The host joins the widget before Attach, because the wrapper that Attach needs is made only
    // on that add.
    parent_->AddChildView(host_);
    host_->Attach(hosted_);
  }
  ~NativeViewHostTest() override {
    DestroyWindow(hosted_);
    DestroyWindow(other_);
    // Processes any messages left over from the destroyed windows before the next test starts.
    platform::RunUntilIdle();
  }
  RECT HostedRect() {
    RECT rect{};
    // With the widget at the origin, these screen coordinates match the widget's coordinates in
    // the assertions.
    GetWindowRect(hosted_, &rect);
    return rect;
  }

  base::MessageLoopForUI loop_;
  TestWidget widget_;
  View* contents_;
  View* parent_;
  NativeViewHost* host_;
  HWND other_;
  HWND hosted_;
};

TEST_F(NativeViewHostTest, AttachedWindowIsAChildShownOverTheView) {
  EXPECT_EQ(widget_.GetNativeView(), GetParent(hosted_));
  EXPECT_TRUE(IsWindowVisible(hosted_));
  RECT rect = HostedRect();
  EXPECT_EQ(20, rect.left);
  EXPECT_EQ(30, rect.top);
  // 20 + 100 = 120 and 30 + 40 = 70.
  EXPECT_EQ(120, rect.right);
  EXPECT_EQ(70, rect.bottom);
  EXPECT_TRUE(host_->HostsNativeWindow(hosted_));
  EXPECT_EQ(host_, host_->focus_view());
}

TEST_F(NativeViewHostTest, ABorderPlacesTheWindowInsideIt) {
  host_->SetBorder(Border::CreateEmptyBorder(2, 2, 2, 2));
  host_->Layout();
  RECT rect = HostedRect();
  // The 2-pixel border moves each edge inwards: 20 + 2, 30 + 2, 120 - 2 and 70 - 2.
  EXPECT_EQ(22, rect.left);
  EXPECT_EQ(32, rect.top);
  EXPECT_EQ(118, rect.right);
  EXPECT_EQ(68, rect.bottom);
}

TEST_F(NativeViewHostTest, HidingAParentHidesTheWindowAndShowingItShowsItAgain) {
  parent_->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(hosted_));
  parent_->SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(hosted_));
}

TEST_F(NativeViewHostTest, APartlyVisibleHostPaintsWhiteUntilItIsWhollyInView) {
  auto paint = [this]() {
    gfx::Canvas canvas(100, 40, true);
    canvas.FillRectInt(0xFFFF0000, 0, 0, 100, 40);
    host_->Paint(&canvas);
    return PixelAt(canvas, 50, 20);
  };
  // With nothing clipped, Paint draws nothing, so the red fill stays.
  EXPECT_EQ(kRed565, paint());
  // At x = 180, only 60 of the 100 pixels lie inside the 240-wide parent, so a clip is installed.
  host_->SetBounds(180, 30, 100, 40);  // half out of its parent's right edge
  host_->Layout();
  EXPECT_EQ(kWhite565, paint());
  host_->SetBounds(20, 30, 100, 40);
  host_->Layout();
  EXPECT_EQ(kRed565, paint());
}

TEST_F(NativeViewHostTest, APartlyVisibleHostClipsItsWindowToTheVisiblePart) {
  platform::InitScreen();
  platform::InstallWindowSurfaces();
  parent_->SetBounds(0, 0, 200, 320);
  // The visible part is 150 to 200 in the parent, which is 0 to 50 in the window's own
  // coordinates, at the full height of 40.
  host_->SetBounds(150, 30, 100, 40);  // 50 of its 100 pixels lie outside the parent
  host_->Layout();
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(SIMPLEREGION, GetWindowRgn(hosted_, region));
  RECT box{};
  GetRgnBox(region, &box);
  EXPECT_EQ(0, box.left);
  EXPECT_EQ(50, box.right);
  EXPECT_EQ(40, box.bottom);

  platform::RunUntilIdle();
  // The process id keeps the file name apart from runs going on at the same time.
  const std::string path = testing::TempDir() + "native_view_host_clip_" +
                             std::to_string(getpid()) + ".png";
  ASSERT_TRUE(platform::SaveScreenPng(path));
  auto pixel = [](int x, int y) {
    // The screen surface is read under its lock.
    std::lock_guard<std::mutex> lock(platform::ScreenLock());
    platform::Surface screen = platform::ScreenSurface();
    return reinterpret_cast<const uint16_t*>(screen.Row(y))[x];
  };
  const uint16_t green = 0x07E0;
  EXPECT_EQ(green, pixel(175, 50));  // the visible part of the window
  EXPECT_NE(green, pixel(225, 50));  // beyond the parent: not shown

  // Wholly in view again: no region is left.
  host_->SetBounds(20, 30, 100, 40);
  host_->Layout();
  // When GetWindowRgn returns ERROR, the window has no region.
  EXPECT_EQ(ERROR, GetWindowRgn(hosted_, region));
  DeleteObject(region);
}

TEST_F(NativeViewHostTest, FocusGivesThePlatformFocusToTheWindow) {
  SetActiveWindow(widget_.GetNativeView());
  host_->Focus();
  EXPECT_EQ(hosted_, GetFocus());
}

TEST_F(NativeViewHostTest, LeavingTheWidgetHidesAndUnparentsTheWindow) {
  parent_->RemoveChildView(host_);
  EXPECT_FALSE(IsWindowVisible(hosted_));
  EXPECT_EQ(nullptr, GetParent(hosted_));
  delete host_;
  // Deleting the host leaves the window alive, so the fixture's destructor can still destroy it.
  EXPECT_TRUE(IsWindow(hosted_));  // the host never owned it
}

}  // namespace
}  // namespace views
