/*
 * Tests for WindowWin. Each case builds a window the way CreateWindow does (frame view, Init,
 * Show) and then drives it with native messages, injected pen input or fullscreen switches. It
 * then checks native state, shell bar state or the order of teardown events. SetUp points a global
 * event list at the fixture's events_, and TearDown clears it. The recording delegate, window and
 * contents view all append to that list, so destruction order can be compared as a list of
 * strings. RunPendingWork flushes work the window queued before assertions are made, which is what
 * makes Close and WM_CLOSE (deferred) differ from CloseNow (immediate).
 */
#include "views/window/window_win.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/test_tasks.h"
#include "gfx_kit/sk_bitmap_test_util.h"
#include "platform/kernel/clock.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/display/screen.h"
#include "platform/shell/shell.h"
#include "platform/user/window.h"
#include "views/background.h"
#include "views/controls/button/image_button.h"
#include "views/controls/button/text_button.h"
#include "views/controls/button/text_button_border.h"
#include "views/controls/label.h"
#include "views/window/non_client_view.h"
#include "views/window/window_delegate.h"

namespace views {
namespace {

// Null between tests. Record then drops events, so objects destroyed after TearDown never write
// into a vector that no longer exists.
std::vector<std::string>* g_events = nullptr;

void Record(const std::string& event) {
  if (g_events) g_events->push_back(event);
}

// Marks when the window's contents view is freed, relative to the window object and the delegate
// callbacks.
class RecordingView : public View {
 public:
  ~RecordingView() override { Record("contents deleted"); }
};

class RecordingWindow : public WindowWin {
 public:
  explicit RecordingWindow(WindowDelegate* delegate) : WindowWin(delegate) {}
  // Expected after DeleteDelegate and before the contents view's deletion in both closing tests.
  ~RecordingWindow() override { Record("window deleted"); }
};

// Does not own contents_; the window's view hierarchy is expected to delete it, which shows up as
// "contents deleted". The delegate itself lives on the test's stack or in a unique_ptr, so it must
// outlive its window.
class RecordingDelegate : public WindowDelegate {
 public:
  explicit RecordingDelegate(View* contents = nullptr) : contents_(contents) {}
  bool CanResize() const override { return can_resize_; }
  std::u16string GetWindowTitle() const override { return u"wuzo"; }
  void WindowClosing() override { Record("WindowClosing"); }
  // Only records, because every RecordingDelegate here is owned by the test and deleting it would
  // free a stack object.
  void DeleteDelegate() override { Record("DeleteDelegate"); }
  View* GetContentsView() override { return contents_; }

  // Public so StylesFollowTheDelegate can set it before Init, where it expects the window style to
  // change with it.
  bool can_resize_ = false;

 private:
  View* contents_;
};

// Counts presses and keeps the last press's flags, so a tap (left button) can be told apart from a
// held pen (left button plus alt).
class CountingListener : public ButtonListener {
 public:
  void ButtonPressed(Button* /*sender*/, const Event& event) override {
    ++clicks;
    flags = event.GetFlags();
  }
  int clicks = 0;
  int flags = 0;
};

class WindowWinTest : public testing::Test {
 protected:
  // One text button in a fullscreen window, and a screen point inside it.
  struct ButtonWindow {
    // The button is given a pointer to this listener, so each test closes the window before the
    // struct leaves scope.
    CountingListener listener;
    TextButton* button = nullptr;
    std::unique_ptr<RecordingDelegate> delegate;
    RecordingWindow* window = nullptr;
    // Screen coordinates for pen injection, filled in once the window is fullscreen and laid out.
    POINT tap{};
  };

  // The shell is reset before each test so the bar visibility checks start from a known state.
  void SetUp() override {
    EnsureResourceBundleForTesting();
    platform::shell::ResetForTesting();
    g_events = &events_;
  }
  void TearDown() override {
    // Lets the paint tasks of the destroyed windows run (and be deleted).
    RunPendingWork();
    // Cleared only after the pending tasks ran, so their events still land in events_ rather than
    // after the vector is gone.
    g_events = nullptr;
    platform::shell::ResetForTesting();
    // HeldPenOnAButtonIsOneAltClick switches to a virtual clock; restoring it here keeps later
    // tests on real time.
    platform::UseRealClock();
  }

  // Creates, initialises and shows a window as the application does.
  RecordingWindow* CreateWindow(WindowDelegate* delegate, const gfx::Rect& bounds) {
    auto* window = new RecordingWindow(delegate);
    // StylesFollowTheDelegate and the modal test repeat these steps by hand (without Show, or with
    // an owner), so keep them in step with this sequence.
    window->GetNonClientView()->SetFrameView(window->CreateFrameViewForWindow());
    window->Init(nullptr, bounds);
    window->Show();
    return window;
  }
  // The quit task goes to the back of the queue, so everything already posted (deferred
  // destruction, paints) runs before Run returns.
  void RunPendingWork() {
    loop_.PostTask(FROM_HERE, new base::QuitTask);
    loop_.Run();
  }

  // The 80x30 button sits at (10, 10) in the contents view. The window goes fullscreen and pending
  // work runs before the point is converted, so the conversion sees the final layout. (20, 20) in
  // button coordinates lies well inside its edges.
  void ShowButtonWindow(const char16_t* label, ButtonWindow* shown) {
    View* contents = new View;
    shown->button = new TextButton(&shown->listener, label);
    shown->button->SetBounds(10, 10, 80, 30);
    contents->AddChildView(shown->button);
    shown->delegate = std::make_unique<RecordingDelegate>(contents);
    shown->window = CreateWindow(shown->delegate.get(), gfx::Rect(0, 0, 200, 200));
    shown->window->SetFullscreen(true);
    // Layout and painting after the fullscreen switch must finish before ConvertPointToScreen, or
    // the tap would aim at the pre-fullscreen position.
    RunPendingWork();
    gfx::Point screen(20, 20);
    View::ConvertPointToScreen(shown->button, &screen);
    shown->tap = POINT{screen.x(), screen.y()};
  }

  base::MessageLoopForUI loop_;
  std::vector<std::string> events_;
};

TEST_F(WindowWinTest, CloseHidesAtOnceAndDestroysInOrderOnTheNextLoopTurn) {
  RecordingDelegate delegate(new RecordingView);
  RecordingWindow* window = CreateWindow(&delegate, gfx::Rect(20, 40, 200, 300));
  HWND hwnd = window->GetNativeWindow();
  WCHAR class_name[64] = {};
  GetClassNameW(hwnd, class_name, 64);
  // The native class name is checked literally; changing how windows register their class breaks
  // this line.
  EXPECT_EQ(u"Wuzo_WidgetWin_0", std::u16string(class_name));
  EXPECT_EQ(window, delegate.window());
  EXPECT_EQ(window, GetWindowFromNativeWindow(hwnd));
  EXPECT_EQ(static_cast<Widget*>(window), GetWidgetFromNativeView(hwnd));
  EXPECT_TRUE(IsWindowVisible(hwnd));

  // The first WM_CLOSE must hide the window without destroying it; destruction is deferred to the
  // loop.
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  // A second close while the first is pending must not start a second teardown. The empty events_
  // confirms that nothing, not even WindowClosing, ran synchronously.
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(events_.empty());

  // Only now does destruction run, in this order: delegate told of closing, delegate released,
  // window object deleted, then the contents view.
  RunPendingWork();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ((std::vector<std::string>{"WindowClosing", "DeleteDelegate", "window deleted",
                                      "contents deleted"}),
            events_);
  // The delegate's back pointer is cleared, so it never refers to the deleted window.
  EXPECT_EQ(nullptr, delegate.window());
}

// The window's own procedure, saved when NotingProc is installed; NotingProc forwards every
// message to it.
WNDPROC g_window_proc = nullptr;

// Notes the two last messages on their way to the window's own procedure.
LRESULT CALLBACK NotingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) Record("WM_DESTROY");
  // The test expects this message after WindowClosing and before DeleteDelegate.
  if (message == 0x7FFF) Record("final message");
  return CallWindowProcW(g_window_proc, hwnd, message, wparam, lparam);
}

TEST_F(WindowWinTest, TheDelegateHearsOfClosingAtDestroyAndIsDeletedAtTheFinalMessage) {
  RecordingDelegate delegate(new RecordingView);
  RecordingWindow* window = CreateWindow(&delegate, gfx::Rect(20, 40, 200, 300));
  HWND hwnd = window->GetNativeWindow();
  // SetWindowLongW returns the previous procedure, which NotingProc must keep calling so the
  // window behaves as before.
  g_window_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongW(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&NotingProc)));
  ASSERT_NE(nullptr, g_window_proc);
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  RunPendingWork();
  EXPECT_FALSE(IsWindow(hwnd));
  // WindowClosing is expected during WM_DESTROY handling, while deleting the delegate and objects
  // waits for the later message.
  EXPECT_EQ((std::vector<std::string>{"WM_DESTROY", "WindowClosing", "final message",
                                      "DeleteDelegate", "window deleted", "contents deleted"}),
            events_);
}

TEST_F(WindowWinTest, StylesFollowTheDelegate) {
  struct Case {
    bool can_resize;
    LONG style;
  } cases[] = {{false, 0x06C80000}, {true, 0x06CC0000}};
  for (const Case& c : cases) {
    RecordingDelegate delegate;
    delegate.can_resize_ = c.can_resize;
    auto* window = new RecordingWindow(&delegate);
    window->GetNonClientView()->SetFrameView(window->CreateFrameViewForWindow());
    window->Init(nullptr, gfx::Rect(20, 40, 200, 300));
    // WS_VISIBLE is masked out because the window is never shown here, and the check must not
    // depend on it.
    EXPECT_EQ(c.style, GetWindowLongW(window->GetNativeWindow(), GWL_STYLE) & ~WS_VISIBLE);
    EXPECT_EQ(0, GetWindowLongW(window->GetNativeWindow(), GWL_EXSTYLE));
    // Destroys the window inside the iteration, before its stack-allocated delegate goes out of
    // scope.
    window->CloseNow();
  }
}

TEST_F(WindowWinTest, FullScreenSavesAndRestoresStylesRectangleAndShellBars) {
  RecordingDelegate delegate;
  RecordingWindow* window = CreateWindow(&delegate, gfx::Rect(20, 40, 200, 300));
  HWND hwnd = window->GetNativeWindow();
  // Activating a normal window hides the keyboard button and shows the bars.
  platform::shell::ShellState state = platform::shell::State();
  EXPECT_TRUE(state.task_bar_visible);
  EXPECT_TRUE(state.start_icon_visible);
  EXPECT_FALSE(state.sip_button_visible);

  // Saved so leaving fullscreen can be checked to restore the exact original style.
  const LONG style = static_cast<LONG>(GetWindowLongW(hwnd, GWL_STYLE));
  const gfx::Rect normal_bounds = window->GetBounds();
  window->SetFullscreen(true);
  EXPECT_TRUE(window->IsFullscreen());
  EXPECT_EQ(gfx::Rect(0, 0, platform::ScreenWidth(), platform::ScreenHeight()),
            window->GetBounds());
  // While fullscreen, GetNormalBounds reports the rectangle from before the switch.
  EXPECT_EQ(normal_bounds, window->GetNormalBounds());
  // Fullscreen strips only the caption and thick frame bits; every other style bit must survive.
  EXPECT_EQ(style & ~static_cast<LONG>(WS_CAPTION | WS_THICKFRAME),
            GetWindowLongW(hwnd, GWL_STYLE));
  state = platform::shell::State();
  EXPECT_FALSE(state.task_bar_visible);
  EXPECT_FALSE(state.start_icon_visible);
  EXPECT_FALSE(state.sip_button_visible);

  // A second call changes nothing; showing the keyboard button meanwhile is
  // kept when leaving.
  window->SetFullscreen(true);
  // Shows the input-panel button behind the window's back, to check that leaving fullscreen does
  // not hide it again.
  SHFullScreen(hwnd, SHFS_SHOWSIPBUTTON);
  window->SetFullscreen(false);
  EXPECT_EQ(normal_bounds, window->GetBounds());
  EXPECT_EQ(style, GetWindowLongW(hwnd, GWL_STYLE));
  // Once back to normal, the saved rectangle is emptied.
  EXPECT_EQ(gfx::Rect(), window->GetNormalBounds());
  state = platform::shell::State();
  EXPECT_TRUE(state.task_bar_visible);
  EXPECT_TRUE(state.start_icon_visible);
  EXPECT_TRUE(state.sip_button_visible);

  // A full-screen window hides all three bars whenever it is activated.
  window->SetFullscreen(true);
  SHFullScreen(hwnd, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);
  // Re-activation of a fullscreen window must hide all three bars again, even though they were all
  // just shown.
  SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
  state = platform::shell::State();
  EXPECT_FALSE(state.task_bar_visible);
  EXPECT_FALSE(state.start_icon_visible);
  EXPECT_FALSE(state.sip_button_visible);

  window->CloseNow();
}

TEST_F(WindowWinTest, FullScreenDropsTheEdgeExtendedStylesAndLeavingRestoresThem) {
  RecordingDelegate delegate;
  RecordingWindow* window = CreateWindow(&delegate, gfx::Rect(20, 40, 200, 300));
  HWND hwnd = window->GetNativeWindow();
  // Dialog modal frame (0x1) and static edge (0x20000) besides the two named.
  const LONG edges = 0x1 | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | 0x20000;
  const LONG others = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  SetWindowLongW(hwnd, GWL_EXSTYLE, edges | others);

  window->SetFullscreen(true);
  // Only the edge extended styles are dropped; topmost and tool-window stay.
  EXPECT_EQ(others, static_cast<LONG>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
  window->SetFullscreen(false);
  // Leaving fullscreen restores the saved extended style bit for bit.
  EXPECT_EQ(edges | others, static_cast<LONG>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
  window->CloseNow();
}

TEST_F(WindowWinTest, ClosingTheActiveWindowBesideTheTaskBarLeavesNothingActive) {
  RecordingDelegate delegate(new RecordingView);
  RecordingWindow* window = CreateWindow(&delegate, gfx::Rect(20, 40, 200, 300));
  HWND hwnd = window->GetNativeWindow();
  ASSERT_TRUE(platform::shell::State().task_bar_visible);
  // Precondition: the new window is active, so closing it exercises the activation hand-off.
  ASSERT_EQ(hwnd, GetActiveWindow());

  window->CloseNow();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(nullptr, GetActiveWindow());
  EXPECT_EQ(nullptr, GetFocus());
  // Closing must not hide the task bar as a side effect.
  EXPECT_TRUE(platform::shell::State().task_bar_visible);
}

TEST_F(WindowWinTest, MessageMapAnswers) {
  RecordingDelegate delegate;
  RecordingWindow* window = CreateWindow(&delegate, gfx::Rect(20, 40, 200, 300));
  HWND hwnd = window->GetNativeWindow();
  // A nonzero answer tells the system the background was erased, so it does not paint one.
  EXPECT_EQ(1, SendMessageW(hwnd, WM_ERASEBKGND, 0, 0));
  EXPECT_EQ(0, SendMessageW(hwnd, 0x03FD, 0, 0));
  // No view takes the wheel.
  EXPECT_EQ(1, SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(100, 200)));
  window->CloseNow();
}

TEST_F(WindowWinTest, PenTapOnAButtonClicksThroughTheWindow) {
  ButtonWindow shown;
  ShowButtonWindow(u"OK", &shown);
  // Down then up at the same point is a tap; the loop then runs so the press reaches the listener.
  platform::InjectPen(platform::PenAction::kDown, shown.tap);
  platform::InjectPen(platform::PenAction::kUp, shown.tap);
  RunPendingWork();
  EXPECT_EQ(1, shown.listener.clicks);
  EXPECT_EQ(Event::EF_LEFT_BUTTON_DOWN, shown.listener.flags & Event::EF_LEFT_BUTTON_DOWN);
  // Mouse capture taken on pen down must be released after pen up.
  EXPECT_EQ(nullptr, GetCapture());
  shown.window->CloseNow();
}

TEST_F(WindowWinTest, HeldPenOnAButtonIsOneAltClick) {
  // A virtual clock replaces the real one for this test; TearDown restores it.
  platform::UseVirtualClock(1000, FILETIME{});
  ButtonWindow shown;
  ShowButtonWindow(u"Hold", &shown);
  platform::InjectPen(platform::PenAction::kDown, shown.tap);
  // With only pen down and a loop turn, the hold alone must produce one press carrying the alt
  // flag.
  RunPendingWork();
  EXPECT_EQ(1, shown.listener.clicks);
  EXPECT_EQ(Event::EF_LEFT_BUTTON_DOWN | Event::EF_ALT_DOWN, shown.listener.flags);
  platform::InjectPen(platform::PenAction::kUp, shown.tap);
  RunPendingWork();
  // The later pen up must not add a second click.
  EXPECT_EQ(1, shown.listener.clicks);
  // After the hold click, the button must not stay pushed or hot.
  EXPECT_EQ(StateButton::STATE_NORMAL, shown.button->GetState());
  shown.window->CloseNow();
}

TEST_F(WindowWinTest, ModalWindowReenablesItsOwnerOnceAndForceHiddenCounts) {
  RecordingDelegate owner_delegate;
  RecordingWindow* owner = CreateWindow(&owner_delegate, gfx::Rect(0, 0, 200, 200));
  class ModalDelegate : public RecordingDelegate {
   public:
    bool IsModal() const override { return true; }
  } modal_delegate;
  auto* modal = new RecordingWindow(&modal_delegate);
  modal->GetNonClientView()->SetFrameView(modal->CreateFrameViewForWindow());
  // Passing the owner's handle to Init is enough to disable the owner, even before Show.
  modal->Init(owner->GetNativeWindow(), gfx::Rect(20, 20, 100, 100));
  EXPECT_FALSE(IsWindowEnabled(owner->GetNativeWindow()));
  modal->Show();

  // Force-hidden is counted: two pushes need two pops before the window shows again.
  modal->PushForceHidden();
  modal->PushForceHidden();
  modal->PopForceHidden();
  EXPECT_FALSE(modal->IsVisible());
  modal->PopForceHidden();
  EXPECT_TRUE(modal->IsVisible());

  modal->Close();
  // Close re-enables the owner at once, without waiting for destruction.
  EXPECT_TRUE(IsWindowEnabled(owner->GetNativeWindow()));
  // Disabled again meanwhile: the destruction does not enable it a second time.
  EnableWindow(owner->GetNativeWindow(), FALSE);
  // A repeated Close followed by the deferred destruction must leave the owner as the test set it,
  // disabled.
  modal->Close();
  RunPendingWork();
  EXPECT_FALSE(IsWindowEnabled(owner->GetNativeWindow()));
  owner->CloseNow();
}

TEST_F(WindowWinTest, ScreenShowsLabelTextButtonsAndImageButton) {
  View* contents = new View;
  // A white background makes unpainted pixels read 0xFFFF in the 16-bit screen format.
  contents->SetBackground(Background::CreateSolidBackground(0xFFFFFFFF));
  auto* label = new Label(u"Label text");
  label->SetBounds(10, 10, 200, 30);
  contents->AddChildView(label);
  const StateButton::ButtonState states[] = {StateButton::STATE_NORMAL, StateButton::STATE_HOT,
                                             StateButton::STATE_PUSHED};
  std::vector<TextButton*> buttons;
  for (int i = 0; i < 3; ++i) {
    auto* button = new TextButton(nullptr, i == 0 ? u"Normal" : i == 1 ? u"Hot" : u"Pushed");
    button->SetBorder(new TextButtonBorder);
    // Buttons are 40 pixels high at y 50, 100 and 150.
    button->SetBounds(10, 50 + 50 * i, 120, 40);
    contents->AddChildView(button);
    buttons.push_back(button);
  }
  auto* image_button = new ImageButton(nullptr);
  SkBitmap image = SolidBitmap(40, 40, 0xFF2060C0);
  image_button->SetImage(StateButton::STATE_NORMAL, &image);
  image_button->SetBounds(10, 210, 40, 40);
  contents->AddChildView(image_button);
  RecordingDelegate delegate(contents);
  RecordingWindow* window = CreateWindow(&delegate, gfx::Rect(0, 0, 240, 320));
  window->SetFullscreen(true);
  // States are set after the fullscreen switch; RunPendingWork then paints them.
  for (int i = 0; i < 3; ++i) buttons[i]->SetState(states[i]);
  RunPendingWork();
  // The process id in the name keeps parallel runs from overwriting each other's file.
  const std::string path = testing::TempDir() + "views_window_screen_" +
                             std::to_string(getpid()) + ".png";
  ASSERT_TRUE(platform::SaveScreenPng(path));
  // Reads one 16-bit pixel under the screen lock, so it never reads while a paint is writing.
  auto pixel = [](int x, int y) {
    std::lock_guard<std::mutex> lock(platform::ScreenLock());
    platform::Surface screen = platform::ScreenSurface();
    return reinterpret_cast<const uint16_t*>(screen.Row(y))[x];
  };
  const uint16_t white = 0xFFFF;
  // The normal button has no frame; the hot and pushed ones have theirs.
  EXPECT_EQ(white, pixel(12, 52));
  EXPECT_NE(white, pixel(12, 102));
  EXPECT_NE(white, pixel(12, 152));
  // The hot and pushed frames must also differ from each other.
  EXPECT_NE(pixel(12, 102), pixel(12, 152));
  // The image button's image: 0x2060C0 in RGB565.
  EXPECT_EQ(((0x20 >> 3) << 11) | ((0x60 >> 2) << 5) | (0xC0 >> 3), pixel(30, 230));
  window->CloseNow();
}

}  // namespace
}  // namespace views
