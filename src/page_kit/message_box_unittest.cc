// The message box and modal dialogs: the buttons each type shows, the result
// of each button pressed with the pen while the platform's modal loop runs,
// a caller's dialog view that outlives its dialog, the owner's frozen and
// dimmed image, and the box on a small and a large screen.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/resource_bundle_test_util.h"
#include "base/at_exit.h"
#include "base/message_loop.h"
#include "client/profile.h"
#include "gtest/gtest.h"
#include "layout/idle_message_loop.h"
#include "layout/screen_test_util.h"
#include "platform/display/screen.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "page_kit/message_box.h"
#include "page_kit/message_box_view.h"
#include "page_kit/message_box_window.h"
#include "testing/child_process.h"
#include "testing/program_folder_test.h"
#include "views/background.h"
#include "views/controls/button/text_button.h"
#include "views/screen_metrics.h"
#include "views/widget/root_view.h"
#include "views/widget/widget_win.h"
#include "views/window/non_client_view.h"
#include "views/window/window_delegate.h"
#include "views/window/window_win.h"

namespace page_kit {
namespace {

constexpr SkColor kOwnerBefore = 0xFFFF0000;  // what the owner shows when the box opens
constexpr SkColor kOwnerAfter = 0xFF0000FF;   // what it paints while the box is open

// A full-screen window filled with one colour, to own the dialogs.
class OwnerDelegate : public views::WindowDelegate {
 public:
  void DeleteDelegate() override { delete this; }
  views::View* GetContentsView() override {
    contents = new views::View;
    contents->SetBackground(views::Background::CreateSolidBackground(kOwnerBefore));
    return contents;
  }
  views::View* contents = nullptr;
};

template <class T>
T* FindDescendant(views::View* view) {
  if (T* found = dynamic_cast<T*>(view))
    return found;
  for (int i = 0; i < view->GetChildViewCount(); ++i) {
    if (T* found = FindDescendant<T>(view->GetChildViewAt(i)))
      return found;
  }
  return nullptr;
}

// The window of the dialog that runs now, or null.
MessageBoxWindow* OpenDialog() {
  views::WidgetWin* widget = views::GetWidgetWinFromWindow(GetForegroundWindow());
  return dynamic_cast<MessageBoxWindow*>(widget);
}

// Taps the middle of `view` with the pen; the modal loop takes the input.
void Tap(views::View* view) {
  gfx::Point centre(view->width() / 2, view->height() / 2);
  views::View::ConvertPointToScreen(view, &centre);
  const POINT point{centre.x(), centre.y()};
  platform::InjectPen(platform::PenAction::kDown, point);
  platform::InjectPen(platform::PenAction::kUp, point);
}

// A caller's own dialog view: one button that ends the dialog with 42.
class AnswerView : public views::View, public views::ButtonListener {
 public:
  AnswerView() {
    button = new views::TextButton(this, u"好");
    AddChildView(button);
  }
  void Layout() override { button->SetBounds(0, height() / 2, width(), height() / 4); }
  void ButtonPressed(views::Button*, const views::Event&) override { EndModalDialog(this, 42); }
  views::TextButton* button;
};

// The dialog a child opens (from a window message, as a screen's button
// handler would) and what it does while the dialog runs.
struct Script {
  HWND owner = nullptr;
  OwnerDelegate* owner_delegate = nullptr;
  UINT type = MB_OKCANCEL;
  std::u16string caption = u"提示";
  std::string press;          // layout id of the button to tap
  std::string screen_png;     // saved while the box is open, when set
  AnswerView* own_view = nullptr;  // run with RunModalDialog instead of a box
  INT_PTR result = 0;
  bool box_found = false;
  RECT dialog_rect{};
};
Script g_script;

constexpr UINT kOpen = WM_APP + 1;
constexpr UINT kPress = WM_APP + 2;

LRESULT CALLBACK DriverProc(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  if (message == kOpen) {
    // Queued before the call, dispatched by the dialog's own loop.
    PostMessageW(hwnd, kPress, 0, 0);
    if (g_script.own_view) {
      g_script.result = RunModalDialog(g_script.owner, g_script.own_view);
    } else {
      g_script.result = ShowMessageBox(g_script.owner, u"删除这个联系人吗？", g_script.caption,
                                       g_script.type);
    }
    base::MessageLoop::current()->Quit();
    return 0;
  }
  if (message == kPress) {
    MessageBoxWindow* dialog = OpenDialog();
    if (!dialog)
      return 0;
    GetWindowRect(dialog->GetNativeWindow(), &g_script.dialog_rect);
    views::View* root = dialog->GetRootView();
    if (g_script.own_view) {
      g_script.box_found = true;
      Tap(g_script.own_view->button);
      return 0;
    }
    MessageBoxView* box = FindDescendant<MessageBoxView>(root);
    if (!box)
      return 0;
    g_script.box_found = true;
    if (!g_script.screen_png.empty()) {
      // The owner repaints in another colour; the box keeps showing the
      // image taken when it opened.
      g_script.owner_delegate->contents->SetBackground(
          views::Background::CreateSolidBackground(kOwnerAfter));
      g_script.owner_delegate->contents->SchedulePaint();
      UpdateWindow(g_script.owner);
      InvalidateRect(dialog->GetNativeWindow(), nullptr, FALSE);
      platform::RunUntilIdle();
      platform::SaveScreenPng(g_script.screen_png);
    }
    if (views::View* button = box->GetViewByLayoutId(g_script.press))
      Tap(button);
    return 0;
  }
  return DefWindowProcW(hwnd, message, w_param, l_param);
}

// Runs g_script with a full-screen owner. Returns 0 or the failed step.
int RunScript(bool with_owner) {
  EnsureResourceBundleForTesting();
  views::InitScreenMetrics();
  base::AtExitManager exit_manager;
  layout::IdleMessageLoop loop;
  Profile::SetFullScreen(1);
  if (with_owner) {
    g_script.owner_delegate = new OwnerDelegate;
    auto* owner = new views::WindowWin(g_script.owner_delegate);
    owner->GetNonClientView()->SetClientView(owner->CreateFrameViewForWindow());
    owner->Init(nullptr, gfx::Rect());
    owner->SetFullscreen(true);
    owner->Show();
    g_script.owner = owner->GetNativeWindow();
    platform::RunUntilIdle();
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = DriverProc;
  wc.lpszClassName = u"MessageBoxTestDriver";
  RegisterClassW(&wc);
  HWND driver = CreateWindowExW(0, u"MessageBoxTestDriver", u"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                nullptr, nullptr);
  if (!driver)
    return 2;
  PostMessageW(driver, kOpen, 0, 0);
  loop.Run();
  if (!g_script.box_found)
    return 3;
  if (OpenDialog())
    return 4;  // the dialog's window is gone with the call
  return 0;
}

// argv: type ("ok" / "okcancel"), button to tap; exits with the result.
WUZO_CHILD_MAIN(message_box_press) {
  if (argc != 3)
    return 100;
  g_script.type = std::string(argv[1]) == "ok" ? MB_OK : MB_OKCANCEL;
  g_script.press = argv[2];
  if (int failed = RunScript(true))
    return 100 + failed;
  // The box covers its owner exactly.
  RECT owner_rect{};
  GetWindowRect(g_script.owner, &owner_rect);
  if (!EqualRect(&owner_rect, &g_script.dialog_rect))
    return 110;
  return static_cast<int>(g_script.result);
}

// Without an owner the box keeps the template's place and size.
WUZO_CHILD_MAIN(message_box_no_owner) {
  g_script.press = "ok";
  if (int failed = RunScript(false))
    return 100 + failed;
  const RECT& r = g_script.dialog_rect;
  if (r.left != 0 || r.top != 0 || r.right <= 0 || r.bottom <= 0)
    return 110;
  if (r.right >= platform::ScreenWidth() && r.bottom >= platform::ScreenHeight())
    return 111;
  return static_cast<int>(g_script.result);
}

// A caller's view: its result comes back and the view outlives the dialog.
WUZO_CHILD_MAIN(modal_dialog_own_view) {
  EnsureResourceBundleForTesting();
  AnswerView view;
  g_script.own_view = &view;
  if (int failed = RunScript(true))
    return 100 + failed;
  if (view.GetParent() != nullptr)
    return 110;
  return static_cast<int>(g_script.result);
}

// argv: the PNG to save while an OK/Cancel box is open over a red owner
// that has turned blue.
WUZO_CHILD_MAIN(message_box_screen) {
  if (argc != 2)
    return 100;
  g_script.press = "cancel";
  g_script.screen_png = argv[1];
  if (int failed = RunScript(true))
    return 100 + failed;
  return static_cast<int>(g_script.result);
}

class MessageBoxTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override { ASSERT_TRUE(ResetFolder()); }
};

TEST_F(MessageBoxTest, EachButtonEndsTheBoxWithItsResult) {
  const struct {
    const char* type;
    const char* press;
    int result;
  } cases[] = {
      {"okcancel", "ok", IDOK},
      {"okcancel", "cancel", IDCANCEL},
      {"ok", "ok2", IDOK},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.result, wuzo_testing::RunChild("message_box_press", {c.type, c.press}))
        << c.type << " " << c.press;
}

TEST_F(MessageBoxTest, WithoutAnOwnerTheBoxKeepsTheTemplatesPlace) {
  EXPECT_EQ(IDOK, wuzo_testing::RunChild("message_box_no_owner", {}));
}

TEST_F(MessageBoxTest, ModalDialogReturnsTheViewsResultAndLeavesTheViewToTheCaller) {
  EXPECT_EQ(42, wuzo_testing::RunChild("modal_dialog_own_view", {}));
}

TEST_F(MessageBoxTest, ButtonsAndCaptionFollowTypeAndText) {
  EnsureResourceBundleForTesting();
  const struct {
    UINT type;
    std::u16string caption;
    bool pad1, pad2, caption_row;
  } cases[] = {
      {MB_OKCANCEL, u"提示", true, false, true},
      {MB_OK, u"提示", false, true, true},
      {MB_OK, u"", false, true, false},
  };
  for (const auto& c : cases) {
    MessageBoxView box(u"text", c.caption, c.type);
    EXPECT_EQ(c.pad1, box.GetViewByLayoutId("button_pad1")->IsVisible()) << c.type;
    EXPECT_EQ(c.pad2, box.GetViewByLayoutId("button_pad2")->IsVisible()) << c.type;
    EXPECT_EQ(c.caption_row, box.GetViewByLayoutId("caption")->IsVisible()) << c.type;
    EXPECT_EQ(SkColor{kMessageBoxBackdrop}, box.GetBackground()->get_color());
  }
}

TEST_F(MessageBoxTest, BoxDimsTheOwnersImageAsItWasWhenTheBoxOpened) {
  for (const layout::ScreenCase& screen : layout::kScreenCases) {
    platform::ScopedTestFolder folder;
    ASSERT_EQ(IDCANCEL, wuzo_testing::RunChild("message_box_screen", {folder.Native("box.png")},
                                               {{"WUZO_SCREEN", screen.screen}}))
        << screen.screen;
    SkBitmap shot;
    ASSERT_TRUE(layout::ReadSavedScreen(folder, "box.png",
                                        std::string("message_box_") + screen.screen + ".png",
                                        &shot));
    ASSERT_EQ(screen.width, shot.width());
    ASSERT_EQ(screen.height, shot.height());
    // Below the status bar (the phone's task bar stays hidden), away from
    // the panel: the red owner, dimmed.
    const uint32_t backdrop = *shot.getAddr32(2, 20 * screen.scale + 4);
    EXPECT_TRUE(layout::NearColour(backdrop, 0xFF9A1818)) << std::hex << backdrop;
    // The panel in the middle is white.
    const uint32_t panel = *shot.getAddr32(20 * screen.scale, screen.height / 2);
    EXPECT_TRUE(layout::NearColour(panel, 0xFFFFFFFF)) << std::hex << panel;
  }
}

}  // namespace
}  // namespace page_kit
