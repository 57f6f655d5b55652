#include "views/controls/native/native_view_host.h"

#include "base/message_loop.h"
#include "gtest/gtest.h"
#include "platform/input.h"
#include "platform/window.h"
#include "views/border.h"
#include "views/canvas_pixels.h"
#include "views/widget/test_widget.h"

namespace views {
namespace {

class NativeViewHostTest : public testing::Test {
 protected:
  NativeViewHostTest() : widget_(gfx::Rect(0, 0, 240, 320)) {
    contents_ = new View;
    widget_.SetContentsView(contents_);
    parent_ = new View;
    parent_->SetBounds(0, 0, 240, 320);
    contents_->AddChildView(parent_);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"WuzoHostedTest";
    RegisterClassW(&wc);
    // Made under another window first, then taken over by the host.
    other_ = CreateWindowW(u"WuzoHostedTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
    hosted_ = CreateWindowW(u"WuzoHostedTest", u"", WS_CHILD, 0, 0, 10, 10, other_, nullptr,
                            nullptr, nullptr);
    host_ = new NativeViewHost;
    host_->SetBounds(20, 30, 100, 40);
    parent_->AddChildView(host_);
    host_->Attach(hosted_);
  }
  ~NativeViewHostTest() override {
    DestroyWindow(hosted_);
    DestroyWindow(other_);
    platform::RunUntilIdle();
  }
  RECT HostedRect() {
    RECT rect{};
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
  EXPECT_EQ(120, rect.right);
  EXPECT_EQ(70, rect.bottom);
  EXPECT_TRUE(host_->HostsNativeWindow(hosted_));
  EXPECT_EQ(host_, host_->focus_view());
}

TEST_F(NativeViewHostTest, ABorderPlacesTheWindowInsideIt) {
  host_->SetBorder(Border::CreateEmptyBorder(2, 2, 2, 2));
  host_->Layout();
  RECT rect = HostedRect();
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
  EXPECT_EQ(kRed565, paint());
  host_->SetBounds(180, 30, 100, 40);  // half out of its parent's right edge
  host_->Layout();
  EXPECT_EQ(kWhite565, paint());
  host_->SetBounds(20, 30, 100, 40);
  host_->Layout();
  EXPECT_EQ(kRed565, paint());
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
  EXPECT_TRUE(IsWindow(hosted_));  // the host never owned it
}

}  // namespace
}  // namespace views
