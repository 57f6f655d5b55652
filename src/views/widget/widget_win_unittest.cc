/*
 * Tests WidgetWin by sending window messages straight to a real popup whose client area is a
 * single MouseView, then reading what the view recorded, the focus manager's state or the window's
 * state. SetUp builds the widget. TearDown closes it if the window still exists, then turns the
 * message loop once so any queued close task runs.
 */
#include "views/widget/widget_win.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/test_tasks.h"
#include "base/win_util.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "views/view.h"
#include "views/widget/root_view.h"

namespace views {
namespace {

// Records the mouse events it gets and takes every press.
class MouseView : public View {
 public:
  bool OnMousePressed(const MouseEvent& /*event*/) override {
    types.push_back(Event::ET_MOUSE_PRESSED);
    return true;
  }
  bool OnMouseDragged(const MouseEvent& /*event*/) override {
    types.push_back(Event::ET_MOUSE_DRAGGED);
    return true;
  }
  void OnMouseReleased(const MouseEvent& /*event*/, bool canceled) override {
    types.push_back(Event::ET_MOUSE_RELEASED);
    released_canceled = canceled;
  }
  void OnMouseMoved(const MouseEvent& /*event*/) override { types.push_back(Event::ET_MOUSE_MOVED); }

  std::vector<int> types;
  bool released_canceled = false;
};

class WidgetWinTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureResourceBundleForTesting();
    // The fixture never deletes the widget: it deletes itself once its window is destroyed.
    widget_ = new WidgetWin;
    widget_->set_window_style(WS_POPUP | WS_VISIBLE);
    widget_->Init(nullptr, gfx::Rect(0, 0, 200, 200));
    view_ = new MouseView;
    view_->SetBounds(0, 0, 200, 200);
    view_->SetFocusable(true);
    widget_->SetContentsView(view_);
    hwnd_ = widget_->GetNativeView();
  }
  void TearDown() override {
    // A test may already have destroyed the window; then hwnd_ no longer names a window and
    // CloseNow is skipped.
    if (IsWindow(hwnd_)) widget_->CloseNow();
    RunPendingWork();
  }
  void RunPendingWork() {
    // Run returns when the QuitTask runs, which is after the tasks already queued, such as a
    // deferred close.
    loop_.PostTask(FROM_HERE, new base::QuitTask);
    loop_.Run();
  }
  // SendMessageW calls the window procedure directly, so every effect of the message is in place
  // when it returns.
  LRESULT Send(UINT message, WPARAM w_param = 0, LPARAM l_param = 0) {
    return SendMessageW(hwnd_, message, w_param, l_param);
  }

  base::MessageLoopForUI loop_;
  WidgetWin* widget_ = nullptr;
  MouseView* view_ = nullptr;
  HWND hwnd_ = nullptr;
};

// The first WM_CLOSE only hides the window. The second is sent while a close is pending, and one
// loop turn must still leave exactly one destroyed window.
TEST_F(WidgetWinTest, CloseHidesAtOnceAndDestroysOnceOnTheNextTurn) {
  Send(WM_CLOSE);
  EXPECT_FALSE(IsWindowVisible(hwnd_));
  EXPECT_TRUE(IsWindow(hwnd_));
  Send(WM_CLOSE);
  RunPendingWork();
  EXPECT_FALSE(IsWindow(hwnd_));
}

// The press at (10,10) takes capture, and the move with MK_LBUTTON held is a drag. ReleaseCapture
// sends WM_CAPTURECHANGED, which must end the press as a canceled release.
TEST_F(WidgetWinTest, LostCaptureCancelsThePress) {
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_EQ(hwnd_, GetCapture());
  Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 10));
  ReleaseCapture();
  ASSERT_EQ((std::vector<int>{Event::ET_MOUSE_PRESSED, Event::ET_MOUSE_DRAGGED,
                              Event::ET_MOUSE_RELEASED}),
            view_->types);
  EXPECT_TRUE(view_->released_canceled);
  // The press is over: a move is a move, not a drag.
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(30, 10));
  EXPECT_EQ(Event::ET_MOUSE_MOVED, view_->types.back());
}

// The second move to (30,40) is dropped. The move to (31,40) differs by one pixel and is
// delivered, so the view has seen two moves in total.
TEST_F(WidgetWinTest, RepeatedMovesToTheSamePointAreDropped) {
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(30, 40));
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(30, 40));
  EXPECT_EQ(1u, view_->types.size());
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(31, 40));
  EXPECT_EQ(2u, view_->types.size());
}

// Each message is sent with zero parameters, and its result must match: 1 for WM_ERASEBKGND, 0 for
// the rest.
TEST_F(WidgetWinTest, MessagesConsumedOrPassedOn) {
  struct Case {
    UINT message;
    LRESULT result;
  } cases[] = {
      {WM_ERASEBKGND, 1}, {0x03FD, 0}, {WM_NOTIFY, 0}, {WM_SYSCOMMAND, 0}, {WM_TIMER, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, Send(c.message)) << c.message;
}

// Deactivation stores the focused view and clears it. Activating while the window is disabled
// restores nothing; re-enabling the window restores the stored view.
TEST_F(WidgetWinTest, ActivationStoresAndRestoresTheFocusedView) {
  FocusManager* focus_manager = widget_->GetFocusManager();
  ASSERT_NE(nullptr, focus_manager);
  focus_manager->SetFocusedView(view_);
  Send(WM_ACTIVATE, WA_INACTIVE);
  EXPECT_EQ(nullptr, focus_manager->GetFocusedView());
  EnableWindow(hwnd_, FALSE);
  Send(WM_ACTIVATE, WA_ACTIVE);
  EXPECT_EQ(nullptr, focus_manager->GetFocusedView());
  EnableWindow(hwnd_, TRUE);
  EXPECT_EQ(view_, focus_manager->GetFocusedView());
}

TEST_F(WidgetWinTest, EnumerationWalksDescendantsDepthFirst) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"WuzoWidgetWinTestChild";
  RegisterClassW(&wc);
  HWND child = CreateWindowW(u"WuzoWidgetWinTestChild", nullptr, WS_CHILD, 0, 0, 10, 10, hwnd_, nullptr,
                             nullptr, nullptr);
  HWND grandchild = CreateWindowW(u"WuzoWidgetWinTestChild", nullptr, WS_CHILD, 0, 0, 5, 5, child, nullptr,
                                  nullptr, nullptr);
  // The lambda captures nothing, so it converts to a ChildWindowCallback; it reaches its results
  // through this static instead.
  static std::vector<HWND> seen;
  seen.clear();
  auto collect = [](HWND window, LPARAM) -> BOOL {
    seen.push_back(window);
    return TRUE;
  };
  // Another window's user data is no widget.
  int not_a_widget = 0;
  // The child's user data points at a plain int, so neither lookup may treat it as a widget.
  // Walking up from grandchild finds no top-level window object, because hwnd_ belongs to a popup
  // widget.
  win_util::SetWindowUserData(child, &not_a_widget);
  EXPECT_EQ(widget_, GetWidgetWinFromWindow(hwnd_));
  EXPECT_EQ(nullptr, GetWidgetWinFromWindow(child));
  EXPECT_EQ(nullptr, GetWindowFromNativeWindow(grandchild));
  EXPECT_TRUE(EnumerateChildWindows(hwnd_, collect, 0));
  EXPECT_EQ((std::vector<HWND>{child, grandchild}), seen);
  // The grandchild has no children. A null callback fails with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(EnumerateChildWindows(grandchild, collect, 0));
  EXPECT_FALSE(EnumerateChildWindows(hwnd_, nullptr, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  std::vector<RootView*> roots;
  // The child windows hold no root view, so only the widget's own root view is collected.
  GetAllRootViews(hwnd_, &roots);
  EXPECT_EQ((std::vector<RootView*>{widget_->GetRootView()}), roots);
}

}  // namespace
}  // namespace views
