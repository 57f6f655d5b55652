// A window of the kind the application shell derives from WindowWin: it
// handles one message itself, passes the rest to the toolkit's message map,
// and overrides the creation, paint, key-up, activation, size and destroy
// handlers, each calling the toolkit's handler from its override.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/test_tasks.h"
#include "platform/display/screen.h"
#include "platform/shell/shell.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "views/background.h"
#include "views/event.h"
#include "views/view.h"
#include "views/widget/root_view.h"
#include "views/widget/widget_win.h"
#include "views/window/client_view.h"
#include "views/window/non_client_view.h"
#include "views/window/window_delegate.h"
#include "views/window/window_win.h"

namespace views {
namespace {

// A message id in the application range that ShellStyleWindow answers itself, before the message
// map sees it.
const UINT kMsgOwn = WM_APP + 0x66;

// Points at the running fixture's notes_ from SetUp until TearDown clears it; Note drops anything
// recorded while it is null.
std::vector<std::string>* g_notes = nullptr;

void Note(const std::string& note) {
  if (g_notes) g_notes->push_back(note);
}

class ShellStyleWindow : public WindowWin {
 public:
  explicit ShellStyleWindow(WindowDelegate* delegate) : WindowWin(delegate) {}

  // Answers kMsgOwn with result 7 and reports it handled. Every other message goes through
  // RunMessageMap, whose handled flag is returned unchanged and, for WM_SIZE, recorded so a test
  // can check it.
  bool ProcessWindowMessage(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                            LRESULT& result, DWORD msg_map_id) override {
    if (message == kMsgOwn) {
      Note("own " + std::to_string(l_param));
      result = 7;
      return true;
    }
    bool handled = RunMessageMap(window, message, w_param, l_param, result);
    if (message == WM_SIZE) Note(handled ? "size handled" : "size not handled");
    (void)msg_map_id;
    return handled;
  }

 protected:
  // The toolkit's handler runs first, so the note tells whether the HWND already maps back to this
  // widget; the first test expects "create" to be the first note.
  LRESULT OnCreate(CREATESTRUCTW* create_struct) override {
    LRESULT result = WidgetWin::OnCreate(create_struct);
    Note(GetWidgetFromNativeView(hwnd()) == this ? "create" : "create without widget");
    return result;
  }
  void OnPaint(HDC dc) override {
    Note("paint");
    WidgetWin::OnPaint(dc);
  }
  void OnKeyUp(UINT key, UINT repeat_count, UINT flags) override {
    Note("key up " + std::to_string(key));
    WidgetWin::OnKeyUp(key, repeat_count, flags);
  }
  void OnActivate(UINT action, BOOL minimized, HWND window) override {
    Note(action == WA_INACTIVE ? "inactive" : "active");
    WindowWin::OnActivate(action, minimized, window);
  }
  // WM_SETTINGCHANGE with flags 0 is not the work-area flag, so WindowWin::OnSettingChange leaves
  // the nested message unhandled.
  void OnSize(UINT param, const SIZE& size) override {
    Note("size " + std::to_string(size.cx) + "x" + std::to_string(size.cy));
    // A nested message that the map leaves unhandled must not unhandle this one.
    SendMessageW(hwnd(), WM_SETTINGCHANGE, 0, 0);
    WindowWin::OnSize(param, size);
  }
  // Noted before the toolkit's handler; the last test expects this note to be followed by the
  // delegate's WindowClosing note.
  void OnDestroy() override {
    Note("destroy");
    WindowWin::OnDestroy();
  }
};

// Takes the focus and every key release.
class OverrideKeyView : public View {
 public:
  OverrideKeyView() { SetFocusable(true); }
  bool OnKeyReleased(const KeyEvent& event) override {
    Note("view released " + std::to_string(event.GetKeyCode()));
    return true;
  }
};

// Does not own its contents view; the default CreateClientView wraps it in the ClientView during
// Init.
class NotingDelegate : public WindowDelegate {
 public:
  explicit NotingDelegate(View* contents) : contents_(contents) {}
  void WindowClosing() override { Note("WindowClosing"); }
  View* GetContentsView() override { return contents_; }

 private:
  View* contents_;
};

bool Contains(const std::vector<std::string>& notes, const std::string& note) {
  for (const std::string& n : notes)
    if (n == note) return true;
  return false;
}

class WindowOverridesTest : public testing::Test {
 protected:
  // g_notes is set before the window is built so that OnCreate's note is kept. Because the style
  // is set, Init skips its default style. The delegate's default GetSavedWindowBounds returns
  // false, so Init applies the 200x300 rectangle through SetBounds.
  void SetUp() override {
    EnsureResourceBundleForTesting();
    platform::shell::ResetForTesting();
    g_notes = &notes_;
    view_ = new OverrideKeyView;
    view_->SetBackground(Background::CreateSolidBackground(0xFFFF0000));
    // The fixture owns the delegate; the WindowWin constructor makes the delegate hold the window,
    // and the delegate's destructor only releases it.
    delegate_ = std::make_unique<NotingDelegate>(view_);
    window_ = new ShellStyleWindow(delegate_.get());
    // As the shell's creation routine does: the frame view first, then Init.
    window_->GetNonClientView()->SetClientView(window_->CreateFrameViewForWindow());
    window_->set_window_style(WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    window_->Init(nullptr, gfx::Rect(0, 0, 200, 300));
    // Kept apart from window_, which the close sequence deletes, so TearDown can test the HWND
    // with IsWindow.
    hwnd_ = window_->GetNativeWindow();
  }
  // CloseNow runs only while the window still exists, because the last test closes it itself;
  // pending work runs before g_notes is cleared.
  void TearDown() override {
    if (IsWindow(hwnd_)) window_->CloseNow();
    RunPendingWork();
    g_notes = nullptr;
    platform::shell::ResetForTesting();
  }
  // QuitTask is queued behind the tasks already posted, so Run returns once they have run.
  void RunPendingWork() {
    loop_.PostTask(FROM_HERE, new base::QuitTask);
    loop_.Run();
  }

  base::MessageLoopForUI loop_;
  std::vector<std::string> notes_;
  OverrideKeyView* view_ = nullptr;
  std::unique_ptr<NotingDelegate> delegate_;
  ShellStyleWindow* window_ = nullptr;
  HWND hwnd_ = nullptr;
};

TEST_F(WindowOverridesTest, CreationRunsTheOverrideAfterTheToolkitsAndInstallsTheFrameView) {
  ASSERT_TRUE(IsWindow(hwnd_));
  ASSERT_FALSE(notes_.empty());
  EXPECT_EQ("create", notes_.front());
  NonClientView* non_client = window_->GetNonClientView();
  ASSERT_NE(nullptr, non_client->frame_view());
  // The frame view is the non-client view's first child, and the contents view sits under the
  // client view that Init created.
  EXPECT_EQ(non_client->frame_view(), non_client->GetChildViewAt(0));
  EXPECT_EQ(view_->GetParent(), static_cast<View*>(non_client->client_view()));
}

TEST_F(WindowOverridesTest, OwnMessagesStayWithTheWindowAndTheRestReachTheMap) {
  // SendMessageW returns the 7 that ProcessWindowMessage stored; the l_param 5 shows up in the
  // note.
  EXPECT_EQ(7, SendMessageW(hwnd_, kMsgOwn, 0, 5));
  EXPECT_TRUE(Contains(notes_, "own 5"));
  // WM_ERASEBKGND is the map's: answered 1 without drawing.
  EXPECT_EQ(1, SendMessageW(hwnd_, WM_ERASEBKGND, 0, 0));
}

TEST_F(WindowOverridesTest, SizeStaysHandledAcrossANestedUnhandledMessage) {
  notes_.clear();
  // The window rectangle ends at left plus width and top plus height: 10 + 150 = 160 and 20 + 160
  // = 180.
  ASSERT_TRUE(window_->SetWindowPos(nullptr, 10, 20, 150, 160, SWP_NOZORDER | SWP_NOACTIVATE));
  RECT rect{};
  GetWindowRect(hwnd_, &rect);
  EXPECT_EQ(10, rect.left);
  EXPECT_EQ(20, rect.top);
  EXPECT_EQ(160, rect.right);
  EXPECT_EQ(180, rect.bottom);
  ASSERT_TRUE(Contains(notes_, "size handled"));
  EXPECT_FALSE(Contains(notes_, "size not handled"));
  // The root view followed the new size.
  EXPECT_EQ(150, window_->GetRootView()->width());

  ASSERT_TRUE(window_->MoveWindow(0, 0, 120, 130, FALSE));
  GetWindowRect(hwnd_, &rect);
  EXPECT_EQ(120, rect.right - rect.left);
  EXPECT_EQ(130, rect.bottom - rect.top);
}

TEST_F(WindowOverridesTest, ActivationPaintAndKeyUpRunTheOverridesAndTheToolkitsHandlers) {
  // Show uses SW_SHOWNORMAL and then calls Activate, so OnActivate notes "active".
  window_->Show();
  EXPECT_TRUE(Contains(notes_, "active"));
  EXPECT_TRUE(window_->IsActive());
  RunPendingWork();
  platform::RunUntilIdle();
  EXPECT_TRUE(Contains(notes_, "paint"));
  // The toolkit's paint drew the contents' red background.
  platform::ComposeScreen();
  {
    // The screen surface is read under ScreenLock after ComposeScreen, at the middle of the client
    // area converted to screen coordinates.
    std::lock_guard<std::mutex> hold(platform::ScreenLock());
    platform::Surface screen = platform::ScreenSurface();
    RECT client{};
    GetClientRect(hwnd_, &client);
    POINT middle{client.right / 2, client.bottom / 2};
    ClientToScreen(hwnd_, &middle);
    EXPECT_EQ(0xF800, reinterpret_cast<const uint16_t*>(screen.Row(middle.y))[middle.x]);
  }
  // With focus on the view, the key release reaches both the window's OnKeyUp override and,
  // through the toolkit, the view; 65 is the code of 'A'.
  view_->RequestFocus();
  platform::InjectKey('A', true);
  platform::InjectKey('A', false);
  platform::RunUntilIdle();
  EXPECT_TRUE(Contains(notes_, "key up 65"));
  EXPECT_TRUE(Contains(notes_, "view released 65"));
}

TEST_F(WindowOverridesTest, RootViewPropertyCanBeSetAgain) {
  RemovePropW(hwnd_, kRootViewWindowProperty);
  EXPECT_EQ(nullptr, GetPropW(hwnd_, kRootViewWindowProperty));
  window_->SetRootViewProperty();
  EXPECT_EQ(window_->GetRootView(), GetPropW(hwnd_, kRootViewWindowProperty));
}

TEST_F(WindowOverridesTest, DestroyRunsTheOverrideBeforeTheDelegateHearsOfClosing) {
  SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  RunPendingWork();
  EXPECT_FALSE(IsWindow(hwnd_));
  // Only the last two notes are compared, so earlier notes from closing do not matter.
  std::vector<std::string> tail(notes_.end() - 2, notes_.end());
  EXPECT_EQ((std::vector<std::string>{"destroy", "WindowClosing"}), tail);
}

}  // namespace
}  // namespace views
