// The message box and modal dialogs: the buttons each type shows, the result
// of each button pressed with the pen while the platform's modal loop runs,
// a caller's dialog view that outlives its dialog, the owner's frozen and
// dimmed image, the box on a small and a large screen, and a box whose text
// is too long for its screen.
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/resource_bundle_test_util.h"
#include "base/at_exit.h"
#include "base/message_loop.h"
#include "client/profile.h"
#include "gtest/gtest.h"
#include "layout/idle_message_loop.h"
#include "layout/page_stack_test_window.h"
#include "layout/screen_test_util.h"
#include "platform/display/screen.h"
#include "platform/shell/sip.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "page_kit/message_box.h"
#include "page_kit/message_box_view.h"
#include "page_kit/message_box_window.h"
#include "page_kit/page_test_child.h"
#include "testing/child_process.h"
#include "testing/program_folder_test.h"
#include "views/background.h"
#include "views/controls/button/text_button.h"
#include "views/controls/label.h"
#include "views/controls/textfield/textfield.h"
#include "views/screen_metrics.h"
#include "views/widget/root_view.h"
#include "views/widget/widget_win.h"
#include "views/window/client_view.h"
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

// Where `view` lies on the screen.
gfx::Rect ScreenBounds(views::View* view) {
  gfx::Point origin;
  views::View::ConvertPointToScreen(view, &origin);
  return gfx::Rect(origin, view->GetBounds().size());
}

bool Inside(const gfx::Rect& inner, const gfx::Rect& outer) {
  return outer.Intersect(inner) == inner;
}

// The soft keyboard's panel on the screen while it is up, else null.
std::optional<gfx::Rect> KeyboardRect() {
  SIPINFO sip{};
  sip.cbSize = sizeof(sip);
  if (!SipGetInfo(&sip) || !(sip.fdwFlags & SIPF_ON))
    return std::nullopt;
  return gfx::Rect(sip.rcSipRect);
}

// 0 when the open box fits its screen: the panel inside the dialog's client
// area (below its status bar), each button it shows inside that area too and
// clear of the soft keyboard, no line of its text wider than the text's
// place, and the whole text laid out. Else the first check that failed.
int CheckFit(MessageBoxWindow* dialog, MessageBoxView* box) {
  const gfx::Rect client = ScreenBounds(dialog->GetNonClientView()->client_view());
  const gfx::Rect screen(0, 0, platform::ScreenWidth(), platform::ScreenHeight());
  if (!Inside(client, screen))
    return 1;
  if (!Inside(ScreenBounds(box->GetViewByLayoutId("main")), client))
    return 2;
  int buttons = 0;
  for (const char* id : {"ok", "cancel", "ok2"}) {
    views::View* button = box->GetViewByLayoutId(id);
    if (!button->IsVisibleInRootView())
      continue;
    ++buttons;
    if (button->height() == 0 || !Inside(ScreenBounds(button), client))
      return 3;
    const std::optional<gfx::Rect> keyboard = KeyboardRect();
    if (keyboard && keyboard->Intersects(ScreenBounds(button)))
      return 7;
  }
  if (buttons == 0)
    return 4;
  auto* prompt = static_cast<views::Label*>(box->GetViewByLayoutId("prompt"));
  if (prompt->GetPreferredSize().width() > prompt->width())
    return 5;
  if (prompt->height() < prompt->GetHeightForWidth(prompt->width()))
    return 6;
  return 0;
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
  std::string scrolled_png;   // saved once a fitted box's text was dragged
  AnswerView* own_view = nullptr;  // run with RunModalDialog instead of a box
  std::u16string text = u"删除这个联系人吗？";
  // The box is checked to fit, its text dragged and its OK tapped; it opens
  // while a field of the owner has the soft keyboard up, when asked.
  bool fit = false;
  bool keyboard = false;
  int fit_failure = 0;
  bool text_whole = false;  // the whole text showed when the box opened
  POINT drag_start{};
  int top_before_drag = 0;
  int dragged = 0;  // how far the text moved under the pen
  bool tap_missed = false;
  INT_PTR result = 0;
  bool box_found = false;
  RECT dialog_rect{};
};
Script g_script;

constexpr UINT kOpen = WM_APP + 1;
constexpr UINT kPress = WM_APP + 2;
// The steps of a fitted box, each on a timer of the driver: a due timer
// comes only once the input before it has been handled and painted.
constexpr UINT_PTR kLiftTimer = 1;
constexpr UINT_PTR kClosedTimer = 2;
constexpr int kDrag = 40;

MessageBoxView* OpenBox() {
  MessageBoxWindow* dialog = OpenDialog();
  return dialog ? FindDescendant<MessageBoxView>(dialog->GetRootView()) : nullptr;
}

LRESULT CALLBACK DriverProc(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  if (message == kOpen) {
    // Queued before the call, dispatched by the dialog's own loop.
    PostMessageW(hwnd, kPress, 0, 0);
    if (g_script.own_view) {
      g_script.result = RunModalDialog(g_script.owner, g_script.own_view);
    } else {
      g_script.result =
          ShowMessageBox(g_script.owner, g_script.text, g_script.caption, g_script.type);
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
    if (g_script.fit) {
      platform::RunUntilIdle();
      g_script.fit_failure = CheckFit(dialog, box);
      platform::SaveScreenPng(g_script.screen_png);
      // The pen goes down in the middle of the part of the text that shows
      // and drags it up.
      views::View* prompt = box->GetViewByLayoutId("prompt");
      const gfx::Rect text = ScreenBounds(prompt);
      const gfx::Rect place = ScreenBounds(prompt->GetParent());
      g_script.text_whole = Inside(text, place);
      const gfx::Point start = text.Intersect(place).CenterPoint();
      g_script.drag_start = POINT{start.x(), start.y()};
      g_script.top_before_drag = text.y();
      platform::InjectPen(platform::PenAction::kDown, g_script.drag_start);
      for (int moved = 10; moved <= kDrag; moved += 10)
        platform::InjectPen(platform::PenAction::kMove, POINT{start.x(), start.y() - moved});
      SetTimer(hwnd, kLiftTimer, 1, nullptr);
      return 0;
    }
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
  if (message == WM_TIMER && w_param == kLiftTimer) {
    KillTimer(hwnd, kLiftTimer);
    MessageBoxView* box = OpenBox();
    if (!box)
      return 0;
    // The drag's repaint is a task of the loop, which a busy machine may
    // not have run when this timer came due; the screen is taken once it has.
    platform::RunUntilIdle();
    views::View* prompt = box->GetViewByLayoutId("prompt");
    g_script.dragged = g_script.top_before_drag - ScreenBounds(prompt).y();
    platform::SaveScreenPng(g_script.scrolled_png);
    POINT end = g_script.drag_start;
    end.y -= kDrag;
    platform::InjectPen(platform::PenAction::kUp, end);
    Tap(box->GetViewByLayoutId(g_script.type == MB_OK ? "ok2" : "ok"));
    SetTimer(hwnd, kClosedTimer, 1, nullptr);
    return 0;
  }
  if (message == WM_TIMER && w_param == kClosedTimer) {
    KillTimer(hwnd, kClosedTimer);
    // The tap was handled before this timer came due: a box still open
    // did not take it.
    if (MessageBoxWindow* dialog = OpenDialog()) {
      g_script.tap_missed = true;
      EndDialog(dialog->GetNativeWindow(), IDCANCEL);
    }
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
    if (g_script.keyboard) {
      // A field of the owner tapped: the soft keyboard comes up for it.
      auto* field = new views::Textfield;
      views::View* contents = g_script.owner_delegate->contents;
      contents->AddChildView(field);
      field->SetBounds(10, contents->height() / 4, contents->width() - 20,
                       views::ScaleForScreen(30));
      platform::RunUntilIdle();
      Tap(field);
      platform::RunUntilIdle();
      if (!KeyboardRect())
        return 5;
    }
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = DriverProc;
  wc.lpszClassName = u"MessageBoxTestDriver";
  RegisterClassW(&wc);
  HWND driver = CreateWindowExW(0, u"MessageBoxTestDriver", u"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                nullptr, nullptr);
  if (!driver)
    return 2;
  // The loop takes up the work the set-up left (the wake-ups that the bare
  // dispatches above took run no tasks), as the program's loop has long
  // done when a page opens a box.
  layout::RunPendingWork(&loop);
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

// A first name of 300 Latin letters without a space.
std::u16string LongName() {
  std::u16string name = u"A";
  while (name.size() < 300)
    name += static_cast<char16_t>(u'a' + name.size() % 26);
  return name;
}

// 5,000 characters of Chinese text, as a service's long error text.
std::u16string LongText() {
  const std::u16string sentence = u"服务器返回的说明很长，没有空格也没有换行。";
  std::u16string text;
  while (text.size() < 5000)
    text += sentence;
  text.resize(5000);
  return text;
}

// argv: the text ("short", "name": a sync's line naming a contact with a
// 300-letter first name, "long": 5,000 characters), the type ("ok" /
// "okcancel"), the caption ("none", "short" or "long": 300 letters),
// "keyboard" to open the box while a field of the owner has the soft
// keyboard up (else "-"), and the folder to save the screen in: "box.png"
// as the box opened, "scrolled.png" once its text was dragged. Drags the
// text, taps OK; exits with the result.
WUZO_CHILD_MAIN(message_box_fit) {
  if (argc != 6)
    return 100;
  const std::string text = argv[1];
  g_script.text = text == "name"   ? u"同步成功\n" + LongName() + u"的头像未能上传，下次同步时重试"
                  : text == "long" ? LongText()
                                   : u"删除这个联系人吗？";
  g_script.type = std::string(argv[2]) == "ok" ? MB_OK : MB_OKCANCEL;
  const std::string caption = argv[3];
  g_script.caption = caption == "none" ? u"" : caption == "long" ? LongName() : u"提示";
  g_script.keyboard = std::string(argv[4]) == "keyboard";
  g_script.screen_png = std::string(argv[5]) + "/box.png";
  g_script.scrolled_png = std::string(argv[5]) + "/scrolled.png";
  g_script.fit = true;
  // The program's own buttons, as tall as the user sees them.
  Profile::GetInstance()->InitThemeProvider();
  if (int failed = RunScript(true))
    return 100 + failed;
  if (g_script.fit_failure)
    return 110 + g_script.fit_failure;
  if (g_script.tap_missed)
    return 120;
  // A short text shows whole, 5,000 characters never do.
  if ((text == "short") != g_script.text_whole && text != "name")
    return 122;
  // A text that shows whole stays put under the pen; any other moves with it.
  if (g_script.dragged != (g_script.text_whole ? 0 : kDrag))
    return 121;
  return static_cast<int>(g_script.result);
}

// Whether two saved screens show the same below the status bar (whose
// clock may have moved on between them).
bool SameBelowStatusBar(const SkBitmap& a, const SkBitmap& b, int scale) {
  if (a.width() != b.width() || a.height() != b.height())
    return false;
  for (int y = 20 * scale; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (*a.getAddr32(x, y) != *b.getAddr32(x, y))
        return false;
    }
  }
  return true;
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

TEST_F(MessageBoxTest, EveryBoxFitsItsScreenAndClosesWithATapOnOk) {
  ASSERT_TRUE(page_kit_testing::InstallThemePack(Folder()));
  const layout::ScreenCase kScreens[] = {layout::kScreenCases[0], {"320x240", 320, 240, 1},
                                         layout::kScreenCases[1]};
  const struct {
    const char* text;
    const char* type;
    const char* caption;
    const char* keyboard;
  } kBoxes[] = {
      // The sync page's box, naming a contact whose picture was refused.
      {"name", "ok", "none", "-"},
      {"long", "okcancel", "short", "-"},
      {"long", "ok", "long", "-"},
      {"name", "okcancel", "none", "keyboard"},
      {"short", "okcancel", "short", "-"},
      {"short", "ok", "none", "keyboard"},
  };
  for (const layout::ScreenCase& screen : kScreens) {
    for (const auto& box : kBoxes) {
      platform::ScopedTestFolder folder;
      const std::string name = std::string("message_box_fit_") + box.text + "_" + box.type + "_" +
                               box.caption + (*box.keyboard == 'k' ? "_keyboard_" : "_") +
                               screen.screen + ".png";
      SCOPED_TRACE(name);
      EXPECT_EQ(IDOK, wuzo_testing::RunChild("message_box_fit",
                                             {box.text, box.type, box.caption, box.keyboard,
                                              folder.Native()},
                                             {{"WUZO_SCREEN", screen.screen}}));
      SkBitmap opened, scrolled;
      ASSERT_TRUE(layout::ReadSavedScreen(folder, "box.png", name, &opened));
      ASSERT_TRUE(layout::ReadSavedScreen(folder, "scrolled.png", "scrolled_" + name, &scrolled));
      // The screen shows the text moved under the pen, a short one (that
      // shows whole) unmoved. Whether the name shows whole depends on the
      // screen; the child checked that it moves exactly when it does not.
      const std::string text = box.text;
      if (text != "name") {
        EXPECT_EQ(text == "short", SameBelowStatusBar(opened, scrolled, screen.scale));
      }
    }
  }
}

}  // namespace
}  // namespace page_kit
