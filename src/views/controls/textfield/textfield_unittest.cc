/*
 * Checks Textfield and its platform edit in a full-screen test widget, through a scroll view whose
 * class name the field looks for. Each field is placed relative to the soft keyboard's top, as
 * reported by SipGetInfo. Run empties the platform queue and then the message loop, so every check
 * sees settled state. The tests read the shell's keyboard and menu-bar state, the scroll view's y,
 * lines in the debug log, the clipboard and the controller's counters.
 */
#include "views/controls/textfield/textfield.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/resource_bundle_test_util.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "gtest/gtest.h"
#include "platform/user/clipboard_test_util.h"
#include "platform/user/clipboard.h"
#include "platform/user/edit_control.h"
#include "platform/kernel/format_message.h"
#include "platform/user/input.h"
#include "platform/kernel/program_folder.h"
#include "platform/display/screen.h"
#include "platform/display/screen_windows.h"
#include "platform/shell/shell.h"
#include "platform/shell/sip.h"
#include "views/controls/label.h"
#include "views/controls/native/native_view_host.h"
#include "views/controls/textfield/native_textfield_wce.h"
#include "views/focus/focus_manager.h"
#include "views/screen_metrics.h"
#include "views/widget/test_widget.h"

namespace views {
namespace {

class QuitTask : public base::Task {
 public:
  // Posted last by Run, so the loop stops only after the tasks already queued have run.
  void Run() override { base::MessageLoop::current()->Quit(); }
};

// The layout engine's kinetic scroll view, as far as the field looks for it.
class DragView : public View {
 public:
  // Only the class name matters; the field finds the view it lifts by this string.
  const char* GetClassName() const override { return "draggable_viewex"; }
};

class RecordingController : public TextfieldController {
 public:
  void ContentsChanged(Textfield* /*sender*/, const std::u16string& text) override {
    ++changes;
    last = text;
  }
  bool OnFocusGaining(Textfield* /*sender*/, HWND /*losing*/) override { return take_focus; }
  void OnFocusGained(Textfield* /*sender*/, HWND /*losing*/) override { ++gained; }
  void OnFocusLost(Textfield* /*sender*/, HWND /*gaining*/) override { ++lost; }
  int changes = 0;
  int gained = 0;
  int lost = 0;
  bool take_focus = false;
  std::u16string last;
};

using platform::ClipboardText;
using platform::PutOnClipboard;

// Counts every match, overlapping ones included, because the search restarts one character past
// each hit. A missing log reads as empty and counts 0, so the tests compare counts before and
// after an action.
int CountInLog(const std::string& needle) {
  std::ifstream in(platform::ProgramFolder() + "/debug.log");
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

constexpr int kFieldHeight = 40;

class TextfieldTest : public testing::Test {
 protected:
  // The comma expression loads the resource bundle before widget_ is built, since bundle_ready_ is
  // declared before it.
  TextfieldTest()
      : bundle_ready_((EnsureResourceBundleForTesting(), true)),
        widget_(gfx::Rect(0, 0, platform::ScreenWidth(), platform::ScreenHeight())) {
    // Shell state (keyboard, menu bars, failure switches) is reset in both the constructor and the
    // destructor, so no test sees another's leftovers.
    platform::shell::ResetForTesting();
    contents_ = new View;
    widget_.SetContentsView(contents_);
    drag_view_ = new DragView;
    drag_view_->SetBounds(0, 0, platform::ScreenWidth(), platform::ScreenHeight());
    contents_->AddChildView(drag_view_);
    SetActiveWindow(widget_.GetNativeView());
    Run();
  }
  ~TextfieldTest() override { platform::shell::ResetForTesting(); }

  // A field in the scroll view whose bottom lies `below` pixels under the
  // soft keyboard's top.
  Textfield* AddField(int style, int below) {
    SIPINFO sip{};
    sip.cbSize = sizeof(sip);
    EXPECT_TRUE(SipGetInfo(&sip));
    // With below = 30, the field's top is sip_top_ - 10 and its bottom is 30 pixels under the
    // keyboard's top.
    sip_top_ = sip.rcSipRect.top;
    auto* field = new Textfield(style);
    field->SetController(&controller_);
    field->SetTip(u"tip");
    field->SetBounds(10, sip_top_ + below - kFieldHeight, 200, kFieldHeight);
    // Joining the widget's tree is what makes the edit.
    drag_view_->AddChildView(field);
    field->Layout();
    field->UpdateDisplayLabel();
    Run();
    return field;
  }
  void Run() {
    platform::RunUntilIdle();
    loop_.PostTask(FROM_HERE, new QuitTask);
    loop_.Run();
  }
  static HWND EditOf(Textfield* field) { return field->native_wrapper()->GetTestingHandle(); }
  static std::u16string EditText(Textfield* field) { return field->native_wrapper()->GetText(); }
  void Blur() {
    // Giving the focus to the widget's own window takes it from the edit and triggers the blur
    // path.
    SetFocus(widget_.GetNativeView());
    Run();
  }

  bool bundle_ready_;
  RecordingController controller_;  // outlives the fields
  base::MessageLoopForUI loop_;
  TestWidget widget_;
  View* contents_;
  View* drag_view_;
  int sip_top_ = 0;
};

TEST_F(TextfieldTest, FocusRaisesTheKeyboardAndLiftsTheScrollViewAndBlurPutsItBack) {
  Textfield* field = AddField(Textfield::STYLE_DEFAULT, 30);
  HWND edit = EditOf(field);
  ASSERT_TRUE(IsWindow(edit));
  // Before the focus, the edit is hidden and the display label is shown.
  EXPECT_FALSE(IsWindowVisible(edit));
  EXPECT_TRUE(field->display_label()->IsVisible());
  int set_lines = CountInLog("set drag view y");
  int offset_lines = CountInLog("drag view offset:30");

  field->Focus();
  Run();
  // The scroll view moves up by exactly the part of the field that lies under the keyboard, here
  // 30.
  EXPECT_EQ(-30, drag_view_->y());
  EXPECT_EQ(set_lines + 1, CountInLog("set drag view y"));
  EXPECT_EQ(offset_lines + 1, CountInLog("drag view offset:30"));
  platform::shell::ShellState shell = platform::shell::State();
  EXPECT_TRUE(shell.sip_up);
  EXPECT_TRUE(shell.sip_button_visible);
  EXPECT_EQ(1, shell.menu_bars);
  EXPECT_TRUE(IsWindowVisible(field->native_wrapper()->GetTestingHandle()));
  EXPECT_FALSE(field->display_label()->IsVisible());
  EXPECT_EQ(field, widget_.GetFocusManager()->GetFocusedView());
  EXPECT_EQ(1, controller_.gained);
  // The edit covers the field inset by the side margin, centred on one line.
  int margin = ScaleForScreen(6);
  int v = (kFieldHeight - field->GetFont().GetHeight()) / 2;
  RECT rect{};
  GetWindowRect(edit, &rect);
  // The field's placed top, sip_top_ - 10, less the 30-pixel lift.
  int field_top = sip_top_ + 30 - kFieldHeight - 30;
  EXPECT_EQ(10 + margin, rect.left);
  EXPECT_EQ(field_top + v, rect.top);
  EXPECT_EQ(10 + 200 - margin, rect.right);
  EXPECT_EQ(field_top + kFieldHeight - v, rect.bottom);

  platform::InjectText(u"张三");
  Run();
  EXPECT_EQ(u"张三", EditText(field));
  EXPECT_EQ(u"张三", field->text());
  // Each injected character is reported as a change of its own.
  EXPECT_EQ(2, controller_.changes);

  Blur();
  EXPECT_EQ(0, drag_view_->y());
  shell = platform::shell::State();
  EXPECT_FALSE(shell.sip_up);
  EXPECT_FALSE(shell.sip_button_visible);
  EXPECT_EQ(0, shell.menu_bars);
  EXPECT_FALSE(IsWindowVisible(edit));
  EXPECT_TRUE(field->display_label()->IsVisible());
  EXPECT_EQ(u"张三", field->display_label()->GetText());
  EXPECT_EQ(0xFF000000u, field->display_label()->GetColor());
  EXPECT_EQ(1, controller_.lost);
}

TEST_F(TextfieldTest, NothingMovesWhenTheFieldIsAboveTheKeyboardOrItsPlaceIsUnknown) {
  struct Case {
    int below;
    bool sip_fails;
  } cases[] = {{0, false}, {-20, false}, {30, true}};
  for (const Case& c : cases) {
    // SipGetInfo has to work while the field is placed, so any failure is switched on only after
    // AddField.
    platform::shell::SetSipInfoFailsForTesting(false);
    Textfield* field = AddField(Textfield::STYLE_DEFAULT, c.below);
    platform::shell::SetSipInfoFailsForTesting(c.sip_fails);
    field->Focus();
    Run();
    EXPECT_EQ(0, drag_view_->y()) << c.below;
    EXPECT_TRUE(platform::shell::State().sip_up);
    auto* wce = static_cast<NativeTextfieldWce*>(field->native_wrapper());
    EXPECT_EQ(0, wce->drag_view_offset());
    Blur();
    EXPECT_EQ(0, drag_view_->y());
    platform::shell::SetSipInfoFailsForTesting(false);
    delete field;
  }
}

TEST_F(TextfieldTest, AControllerTakingTheFocusGetsNoKeyboardButTheFieldIsFocused) {
  // OnFocusGaining returning true keeps the keyboard, menu bar and lift away, but the field still
  // gets the focus and the gained callback.
  controller_.take_focus = true;
  Textfield* field = AddField(Textfield::STYLE_DEFAULT, 30);
  field->Focus();
  Run();
  EXPECT_EQ(0, drag_view_->y());
  EXPECT_FALSE(platform::shell::State().sip_up);
  EXPECT_EQ(0, platform::shell::State().menu_bars);
  EXPECT_EQ(field, widget_.GetFocusManager()->GetFocusedView());
  EXPECT_EQ(1, controller_.gained);
}

TEST_F(TextfieldTest, ResizingTheEditForgetsTheOffset) {
  Textfield* field = AddField(Textfield::STYLE_DEFAULT, 30);
  field->Focus();
  Run();
  EXPECT_EQ(-30, drag_view_->y());
  // After a resize while focused, blurring leaves the scroll view where it was.
  field->SetBounds(field->x(), field->y(), 150, kFieldHeight);
  field->Layout();
  Blur();
  EXPECT_EQ(-30, drag_view_->y());
}

TEST_F(TextfieldTest, EditKeysWithTheClipboard) {
  struct Case {
    const char* name;
    bool multi_line;
    bool shift;
    bool control;
    UINT key;
    const char16_t* text;
    const char16_t* clipboard;
    // Every case starts with "abc" fully selected and "XY" on the clipboard. Cut keys empty the
    // edit and copy "abc", copy keys change nothing, paste keys replace the text, Ctrl+Shift
    // combinations do nothing, and Enter changes only a multi-line field.
    int changes;
  } cases[] = {
      {"Shift+Del", false, true, false, VK_DELETE, u"", u"abc", 1},
      {"Ctrl+X", false, false, true, 'X', u"", u"abc", 1},
      {"Ctrl+C", false, false, true, 'C', u"abc", u"abc", 0},
      {"Shift+Ins", false, true, false, VK_INSERT, u"XY", u"XY", 1},
      {"Ctrl+V", false, false, true, 'V', u"XY", u"XY", 1},
      {"Ctrl+Shift+X", false, true, true, 'X', u"abc", u"XY", 0},
      {"Ctrl+Shift+C", false, true, true, 'C', u"abc", u"XY", 0},
      {"Ctrl+Shift+V", false, true, true, 'V', u"abc", u"XY", 0},
      {"Ins", false, false, false, VK_INSERT, u"abc", u"XY", 0},
      {"Enter", false, false, false, VK_RETURN, u"abc", u"XY", 0},
      {"Enter multi-line", true, false, false, VK_RETURN, u"\r\n", u"XY", 1},
  };
  for (const Case& c : cases) {
    Textfield* field =
        AddField(c.multi_line ? Textfield::STYLE_MULTILINE : Textfield::STYLE_DEFAULT, -100);
    field->SetText(u"abc");
    field->Focus();
    Run();
    field->native_wrapper()->SelectAll();
    PutOnClipboard(u"XY");
    // Resets the counter so that only the injected keystroke is counted, not the setup.
    controller_.changes = 0;
    if (c.shift) platform::InjectKey(VK_SHIFT, true);
    if (c.control) platform::InjectKey(VK_CONTROL, true);
    platform::InjectKey(c.key, true);
    platform::InjectKey(c.key, false);
    if (c.control) platform::InjectKey(VK_CONTROL, false);
    if (c.shift) platform::InjectKey(VK_SHIFT, false);
    Run();
    EXPECT_EQ(c.text, EditText(field)) << c.name;
    EXPECT_EQ(c.clipboard, ClipboardText()) << c.name;
    EXPECT_EQ(c.changes, controller_.changes) << c.name;
    Blur();
    delete field;
  }
}

TEST_F(TextfieldTest, SetTextReportsNoChangeAndLowerCaseFieldsStayLowerCase) {
  Textfield* field = AddField(Textfield::STYLE_LOWERCASE, -100);
  field->SetText(u"AbC");
  // SetText reports nothing to the controller, even though the edit changed the case.
  EXPECT_EQ(u"abc", EditText(field));
  EXPECT_EQ(u"abc", field->text());
  EXPECT_EQ(0, controller_.changes);
  field->AppendText(u"d");
  EXPECT_EQ(u"abcd", EditText(field));
  EXPECT_EQ(u"abc", field->display_label()->GetText());  // until the next refresh
}

TEST_F(TextfieldTest, DisplayLabelShowsTipStarsOrText) {
  Textfield* password = AddField(Textfield::STYLE_PASSWORD, -100);
  EXPECT_EQ(u"tip", password->display_label()->GetText());
  EXPECT_EQ(0xFF888888u, password->display_label()->GetColor());
  password->SetText(u"secret");
  EXPECT_EQ(u"******", password->display_label()->GetText());
  EXPECT_EQ(u"secret", EditText(password));
  EXPECT_EQ(0xFF000000u, password->display_label()->GetColor());
}

TEST_F(TextfieldTest, TypingIsOfferedToTheControllerFirst) {
  class Swallowing : public RecordingController {
   public:
    bool HandleKeystroke(Textfield* /*sender*/, const Textfield::Keystroke& k) override {
      // Only the character 'x' is swallowed; its key-down still reaches the edit.
      return k.message == WM_CHAR && k.key == u'x';
    }
  } swallowing;
  Textfield* field = AddField(Textfield::STYLE_DEFAULT, -100);
  field->SetController(&swallowing);
  field->Focus();
  Run();
  platform::InjectText(u"axb");
  Run();
  EXPECT_EQ(u"ab", EditText(field));
  // One change each for 'a' and 'b'; the swallowed 'x' causes none.
  EXPECT_EQ(2, swallowing.changes);
  field->SetController(nullptr);  // the controller goes before the field
}

TEST_F(TextfieldTest, PreferredSizeAndSkippedKeys) {
  Textfield loose;
  // A field outside any widget has no edit, so its insets are zero.
  EXPECT_EQ(gfx::Size(0, loose.GetFont().GetHeight()), loose.GetPreferredSize());
  Textfield* field = AddField(Textfield::STYLE_DEFAULT, -100);
  EXPECT_EQ(gfx::Size(6, field->GetFont().GetHeight() + 6), field->GetPreferredSize());
  struct Case {
    int key;
    int flags;
    bool skipped;
  } cases[] = {
      {VK_BACK, 0, true},
      {VK_NUMPAD5, Event::EF_ALT_DOWN, true},  // Alt plus keypad digits compose
      {VK_NUMPAD5, 0, false},
      {VK_HOME, Event::EF_ALT_DOWN, false},
      {'A', Event::EF_ALT_DOWN, false},
  };
  // Alt plus a keypad digit composes a character, so it is skipped like Backspace; Alt+Home and
  // Alt with a letter go through the normal processing.
  for (const Case& c : cases) {
    EXPECT_EQ(c.skipped, field->SkipDefaultKeyEventProcessing(
                             KeyEvent(Event::ET_KEY_PRESSED, c.key, c.flags, 1, 0)))
        << c.key;
  }
}

}  // namespace
}  // namespace views
