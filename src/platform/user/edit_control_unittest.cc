/*
 * Tests drive a real EDIT child of a popup parent only through injected input and sent messages,
 * then read back its text, selection, the clipboard, the parent's notification codes or screen
 * pixels. ParentProc records the code of each WM_COMMAND into the vector g_codes points at. SetUp
 * aims g_codes at the fixture's codes_, and TearDown clears it again. MakeEdit focuses the new
 * edit and drains the queue before it empties codes_, so the setup's own notifications are never
 * counted. Type and Press run the queue after injecting, so a test can read the text and selection
 * right after them.
 */
#include "platform/user/edit_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/user/clipboard.h"
#include "platform/user/clipboard_test_util.h"
#include "platform/kernel/format_message.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/display/screen.h"
#include "platform/display/screen_windows.h"
#include "platform/user/window.h"

namespace {

// Points at the running fixture's codes_ between SetUp and TearDown. While it is null, ParentProc
// records nothing.
std::vector<WORD>* g_codes = nullptr;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The high word is the notification code. The control id in the low word is dropped, so codes
  // from every child of the parent land in one list.
  if (message == WM_COMMAND && g_codes) g_codes->push_back(HIWORD(wparam));
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

using platform::ClipboardText;
using platform::PutOnClipboard;

class EditControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InitScreen();
    platform::InstallWindowSurfaces();
    g_codes = &codes_;
    WNDCLASSW wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = u"WuzoEditTestParent";
    RegisterClassW(&wc);
    // The parent is placed at the screen origin. The pixel scan and the pen points below address
    // the edit at 10,10 onward on the strength of this placement and of MakeEdit's offset.
    parent_ = CreateWindowW(u"WuzoEditTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 200,
                            nullptr, nullptr, nullptr, nullptr);
    // The parent must be active and in front, because injected keys and text go to the foreground
    // queue's focus window, else to its active window.
    SetActiveWindow(parent_);
    // Clears the clipboard so that each clipboard check sees only what the test itself put there.
    PutOnClipboard(u"");
  }
  void TearDown() override {
    DestroyWindow(parent_);
    // Runs the messages that destruction produced before the parent's class is unregistered.
    platform::RunUntilIdle();
    UnregisterClassW(u"WuzoEditTestParent", nullptr);
    g_codes = nullptr;
  }
  HWND MakeEdit(DWORD style, int width = 200, int height = 24) {
    // The id 7 passed as hMenu is the control id that the edit puts in the low word of its
    // WM_COMMAND.
    HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | style, 10, 10, width,
                                height, parent_, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    // Focusing the edit sends EN_SETFOCUS. Running the queue and then clearing codes_ keeps that
    // code out of every count a test makes.
    SetFocus(edit);
    platform::RunUntilIdle();
    codes_.clear();
    return edit;
  }
  static std::u16string Text(HWND edit) {
    // The extra unit leaves room for the terminating null that GetWindowTextW writes. Resizing to
    // the returned count then drops it.
    std::u16string text(GetWindowTextLengthW(edit) + 1, u'\0');
    int n = GetWindowTextW(edit, &text[0], static_cast<int>(text.size()));
    text.resize(n);
    return text;
  }
  int Count(WORD code) const {
    int n = 0;
    // Each matching code adds one, because the comparison converts to 0 or 1.
    for (WORD c : codes_) n += c == code;
    return n;
  }
  static void Type(const char16_t* text) {
    platform::InjectText(text);
    platform::RunUntilIdle();
  }
  static void Press(UINT vk) {
    platform::InjectKey(vk, true);
    platform::InjectKey(vk, false);
    platform::RunUntilIdle();
  }
  static std::pair<DWORD, DWORD> Selection(HWND edit) {
    // The value 99 stays in either half if EM_GETSEL does not write through its pointer.
    DWORD start = 99, end = 99;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }

  HWND parent_ = nullptr;
  std::vector<WORD> codes_;
};

}  // namespace

TEST_F(EditControlTest, EditIsABuiltInClassThatCanBeSuperclassed) {
  WNDCLASSW wc{};
  ASSERT_TRUE(GetClassInfoW(nullptr, u"EDIT", &wc));
  ASSERT_NE(nullptr, wc.lpfnWndProc);
  // The lambda below captures nothing, so it can convert to a WNDPROC. It reaches the built-in
  // procedure through this static instead.
  static WNDPROC base = wc.lpfnWndProc;
  wc.lpszClassName = u"WuzoSuperEdit";
  wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == WM_CHAR && wparam == u'x') return 0;  // the superclass swallows x
    return CallWindowProcW(base, hwnd, message, wparam, lparam);
  };
  ASSERT_NE(0, RegisterClassW(&wc));
  // The superclass starts with the title as its text, which shows that creation still runs through
  // the built-in procedure.
  HWND edit = CreateWindowExW(0, u"WuzoSuperEdit", u"start", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20,
                              parent_, nullptr, nullptr, nullptr);
  EXPECT_EQ(u"start", Text(edit));
  SetWindowTextW(edit, u"");
  SetFocus(edit);
  Type(u"axb");
  EXPECT_EQ(u"ab", Text(edit));
  DestroyWindow(edit);
  UnregisterClassW(u"WuzoSuperEdit", nullptr);
}

// The two Han characters and "ab" are four UTF-16 units, so four WM_CHAR messages arrive and each
// reports one EN_CHANGE and one EN_UPDATE. WM_SETTEXT then reports nothing and puts the caret at
// 0.
TEST_F(EditControlTest, TypingInsertsAndReportsEachChangeButSetTextDoesNot) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  Type(u"张三ab");
  EXPECT_EQ(u"张三ab", Text(edit));
  EXPECT_EQ(4, Count(EN_CHANGE));
  EXPECT_EQ(4, Count(EN_UPDATE));
  codes_.clear();
  SetWindowTextW(edit, u"new");
  EXPECT_EQ(u"new", Text(edit));
  EXPECT_EQ(0, Count(EN_CHANGE));
  EXPECT_EQ(std::make_pair(DWORD{0}, DWORD{0}), Selection(edit));
}

TEST_F(EditControlTest, FocusChangesAreNotified) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  SetFocus(parent_);
  SetFocus(edit);
  // The old focus hears about the change first, so the edit's kill code comes before its set code.
  EXPECT_EQ((std::vector<WORD>{EN_KILLFOCUS, EN_SETFOCUS}), codes_);
}

TEST_F(EditControlTest, SelectionMessages) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  SetWindowTextW(edit, u"hello");
  struct Case {
    WPARAM start;
    LPARAM end;
    DWORD want_start;
    DWORD want_end;
  } cases[] = {
      {1, 3, 1, 3},
      {5, 0, 0, 5},                        // reversed: everything, caret at 0
      {2, -1, 2, 5},                       // -1 end: to the end
      {2, 99, 2, 5},                       // clamped
      {static_cast<WPARAM>(-1), 0, 5, 5},  // -1 start drops the selection at the caret
  };
  for (const Case& c : cases) {
    SendMessageW(edit, EM_SETSEL, c.start, c.end);
    EXPECT_EQ(std::make_pair(c.want_start, c.want_end), Selection(edit)) << c.start << "," << c.end;
  }
  // A reversed range is stored as 0..5. The return value of EM_GETSEL packs the start in the low
  // word and the end in the high word.
  SendMessageW(edit, EM_SETSEL, 5, 0);
  EXPECT_EQ(MAKELONG(0, 5), SendMessageW(edit, EM_GETSEL, 0, 0));
  Type(u"Z");  // replaces everything
  EXPECT_EQ(u"Z", Text(edit));
  SendMessageW(edit, EM_SETSEL, 0, 0);
  // With the caret at 0, "ab" goes in front of "Z", and the caret ends after the inserted text at
  // 2.
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"ab"));
  EXPECT_EQ(u"abZ", Text(edit));
  EXPECT_EQ(std::make_pair(DWORD{2}, DWORD{2}), Selection(edit));
}

TEST_F(EditControlTest, KeysMoveTheCaretExtendTheSelectionAndDelete) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  Type(u"abcd");
  codes_.clear();
  // Typing "abcd" leaves the caret at 4, so two Left presses bring it to 2.
  Press(VK_LEFT);
  Press(VK_LEFT);
  EXPECT_EQ(std::make_pair(DWORD{2}, DWORD{2}), Selection(edit));
  // Shift is held across Home, so Home extends the selection from the caret at 2 back to 0.
  platform::InjectKey(VK_SHIFT, true);
  Press(VK_HOME);
  platform::InjectKey(VK_SHIFT, false);
  platform::RunUntilIdle();
  EXPECT_EQ(std::make_pair(DWORD{0}, DWORD{2}), Selection(edit));
  // Delete removes the selected "ab". Backspace at the end then removes "d", and Delete at the
  // start removes "c".
  Press(VK_DELETE);
  EXPECT_EQ(u"cd", Text(edit));
  Press(VK_END);
  Type(u"\b");
  EXPECT_EQ(u"c", Text(edit));
  Press(VK_HOME);
  Press(VK_DELETE);
  EXPECT_EQ(u"", Text(edit));
  Press(VK_DELETE);  // nothing left: no change reported
  // The three changes counted are the Delete of "ab", the Backspace and the Delete of "c".
  EXPECT_EQ(3, Count(EN_CHANGE));
}

TEST_F(EditControlTest, ClipboardMessages) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  Type(u"hello");
  // Selecting 1..3 of "hello" gives "el". Cut takes it out and leaves "hlo". Paste at 3 appends
  // "el". WM_CLEAR then removes "h" without touching the clipboard.
  SendMessageW(edit, EM_SETSEL, 1, 3);
  SendMessageW(edit, WM_COPY, 0, 0);
  EXPECT_EQ(u"el", ClipboardText());
  EXPECT_EQ(u"hello", Text(edit));
  SendMessageW(edit, WM_CUT, 0, 0);
  EXPECT_EQ(u"hlo", Text(edit));
  SendMessageW(edit, EM_SETSEL, 3, 3);
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(u"hloel", Text(edit));
  SendMessageW(edit, EM_SETSEL, 0, 1);
  SendMessageW(edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(u"loel", Text(edit));
}

TEST_F(EditControlTest, ControlCharactersOfTheClipboardKeysAreIgnored) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  PutOnClipboard(u"P");
  Type(u"a");
  platform::InjectKey(VK_CONTROL, true);
  // With Ctrl down, the key map turns V, X and C into the characters 0x16, 0x18 and 0x03. The edit
  // drops all three, so the text stays "a" and the clipboard keeps "P".
  Press('V');
  Press('X');
  Press('C');
  platform::InjectKey(VK_CONTROL, false);
  platform::RunUntilIdle();
  EXPECT_EQ(u"a", Text(edit));
  EXPECT_EQ(u"P", ClipboardText());
}

TEST_F(EditControlTest, PasteIntoOneLineStopsAtTheFirstLineBreak) {
  struct Case {
    DWORD style;
    const char16_t* clip;
    const char16_t* want;
  } cases[] = {
      {ES_AUTOHSCROLL, u"one\r\ntwo", u"one"},
      {ES_AUTOHSCROLL, u"one\ntwo", u"one"},
      {ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, u"one\r\ntwo", u"one\r\ntwo"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh, taller edit. MakeEdit clears codes_, so the single EN_CHANGE belongs
    // to that case's paste.
    HWND edit = MakeEdit(c.style, 200, 60);
    PutOnClipboard(c.clip);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(c.want, Text(edit));
    EXPECT_EQ(1, Count(EN_CHANGE));
    DestroyWindow(edit);
  }
}

TEST_F(EditControlTest, EnterBreaksTheLineOnlyInMultiLineEdits) {
  HWND single = MakeEdit(ES_AUTOHSCROLL);
  // A carriage return typed into a one-line edit is dropped, so "a\rb" becomes "ab".
  Type(u"a\rb");
  EXPECT_EQ(u"ab", Text(single));
  DestroyWindow(single);
  HWND multi = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 200, 60);
  Type(u"a");
  // The key map turns Return into '\r', and the multiline edit stores it as "\r\n".
  Press(VK_RETURN);
  Type(u"b");
  EXPECT_EQ(u"a\r\nb", Text(multi));
  EXPECT_EQ(4, GetWindowTextLengthW(multi));
  // The caret is after "b", at column 1 of the second line. Up moves it to column 1 of the first
  // line, which is offset 1.
  Press(VK_UP);
  EXPECT_EQ(std::make_pair(DWORD{1}, DWORD{1}), Selection(multi));
  Type(u"\b\b");  // the first deletes "a"; then nothing before
  EXPECT_EQ(u"\r\nb", Text(multi));
}

TEST_F(EditControlTest, PasswordKeepsItsTextAwayFromTheClipboard) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL | ES_PASSWORD);
  PutOnClipboard(u"old");
  Type(u"secret");
  EXPECT_EQ(u"secret", Text(edit));
  SendMessageW(edit, EM_SETSEL, 0, -1);
  // Neither copy nor cut takes the selected text. The clipboard keeps "old", and the cut does not
  // delete the text either.
  SendMessageW(edit, WM_COPY, 0, 0);
  SendMessageW(edit, WM_CUT, 0, 0);
  EXPECT_EQ(u"old", ClipboardText());
  EXPECT_EQ(u"secret", Text(edit));
}

TEST_F(EditControlTest, NumberStyleTakesDigitsOnly) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL | ES_NUMBER);
  // The letter and the minus are refused. Backspace still works and removes "3", which leaves
  // "12".
  Type(u"1a2-3\b");
  EXPECT_EQ(u"12", Text(edit));
}

TEST_F(EditControlTest, LimitCutsTypingAndPastingAndReportsIt) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  SendMessageW(edit, EM_LIMITTEXT, 3, 0);
  // The fourth character does not fit within the limit of 3, so "d" is cut and one EN_MAXTEXT is
  // sent.
  Type(u"abcd");
  EXPECT_EQ(u"abc", Text(edit));
  EXPECT_EQ(1, Count(EN_MAXTEXT));
  SendMessageW(edit, EM_SETSEL, 1, 2);
  PutOnClipboard(u"XYZ");
  // Replacing the one selected unit "b" frees room for only one unit, so only "X" of "XYZ" goes
  // in, and a second EN_MAXTEXT is sent.
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(u"aXc", Text(edit));
  EXPECT_EQ(2, Count(EN_MAXTEXT));
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);  // back to the platform's maximum
  // The caret is still after "X" at 2, so "de" goes in before "c".
  Type(u"de");
  EXPECT_EQ(u"aXdec", Text(edit));
}

TEST_F(EditControlTest, PaintsTextCaretAndMargins) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL, 200, 24);
  // MAKELONG packs a left margin of 20 and a right margin of 3.
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(20, 3));
  Type(u"张三");
  // For each column of the edit's box, this records the offset from the box's left edge if any row
  // in the box has a pixel of 0.
  auto dark_columns = [&]() {
    platform::ComposeScreen();
    // The screen lock is held while the composed surface is read.
    std::lock_guard<std::mutex> hold(platform::ScreenLock());
    platform::Surface s = platform::ScreenSurface();
    std::vector<int> xs;
    for (int x = 10; x < 210; ++x) {
      for (int y = 10; y < 34; ++y) {
        if (reinterpret_cast<const uint16_t*>(s.Row(y))[x] == 0x0000) {
          xs.push_back(x - 10);
          break;
        }
      }
    }
    return xs;
  };
  std::vector<int> focused = dark_columns();
  ASSERT_FALSE(focused.empty());
  EXPECT_GE(focused.front(), 20);  // nothing in the left margin
  SetFocus(parent_);
  platform::RunUntilIdle();
  std::vector<int> blurred = dark_columns();
  ASSERT_FALSE(blurred.empty());
  // The caret (after the text) is drawn only while focused.
  EXPECT_GT(focused.back(), blurred.back());
}

TEST_F(EditControlTest, LongLineScrollsToKeepTheCaretInView) {
  // At 60 pixels wide, the 26 letters overflow the box, and typing leaves the caret at the end
  // with the line scrolled.
  HWND edit = MakeEdit(ES_AUTOHSCROLL, 60, 24);
  Type(u"abcdefghijklmnopqrstuvwxyz");
  // A click at the left edge lands on a character scrolled into the box, not at 0.
  POINT p{11, 20};
  // A tap at edit x 1 lands on a character of the scrolled line, so the caret goes beyond 5.
  platform::InjectPen(platform::PenAction::kDown, p);
  platform::InjectPen(platform::PenAction::kUp, p);
  platform::RunUntilIdle();
  EXPECT_GT(Selection(edit).first, 5u);
  // Home scrolls back to the start. The drag then ends at x 200, past the edit's right edge. The
  // capture keeps the move and the release going to the edit, so the selection grows from 0.
  Press(VK_HOME);
  platform::InjectPen(platform::PenAction::kDown, p);
  platform::RunUntilIdle();  // the edit takes the capture
  POINT q{200, 20};
  platform::InjectPen(platform::PenAction::kMove, q);
  platform::InjectPen(platform::PenAction::kUp, q);
  platform::RunUntilIdle();
  EXPECT_EQ(0u, Selection(edit).first);
  EXPECT_GT(Selection(edit).second, 0u);
}
