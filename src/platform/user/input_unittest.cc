/*
 * Builds a 200x200 top-level window at the screen origin with two 100x100 children side by side:
 * left_ without CS_DBLCLKS and right_ with it. Their shared procedure records every mouse, key,
 * focus, capture and activation message in seen_. Each test injects input, runs the queue and
 * checks the target window, the order of the messages and their parameter bits.
 */
#include "platform/user/input.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// Null outside a fixture's lifetime, and then InputProc records nothing.
std::vector<Seen>* g_input_seen = nullptr;

bool Interesting(UINT m) {
  // Paint, create and other messages are filtered out, so only routing and input show in seen_.
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_KEYFIRST && m <= WM_KEYLAST) ||
         m == WM_SETFOCUS || m == WM_KILLFOCUS || m == WM_CAPTURECHANGED || m == WM_ACTIVATE ||
         m == WM_NCACTIVATE;
}

LRESULT CALLBACK InputProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (g_input_seen && Interesting(message)) {
    g_input_seen->push_back({hwnd, message, wparam, lparam});
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_input_seen = &seen_;
    // Registers two classes that differ only in CS_DBLCLKS.
    for (int dbl = 0; dbl < 2; ++dbl) {
      WNDCLASSW wc{};
      wc.style = dbl ? CS_DBLCLKS : 0;
      wc.lpfnWndProc = InputProc;
      wc.lpszClassName = dbl ? u"WuzoInputDbl" : u"WuzoInput";
      RegisterClassW(&wc);
    }
    top_ = Make(u"WuzoInput", nullptr, 0, 0, 200, 200);
    left_ = Make(u"WuzoInput", top_, 0, 0, 100, 100);
    right_ = Make(u"WuzoInputDbl", top_, 100, 0, 100, 100);
    // Running the queue and clearing seen_ drops the creation and activation messages, so the
    // tests see only their own input.
    Run();
    seen_.clear();
  }
  void TearDown() override {
    // Releases any capture a test left in the thread's queue before the windows go.
    ReleaseCapture();
    DestroyWindow(top_);
    Run();
    g_input_seen = nullptr;
    UnregisterClassW(u"WuzoInput", nullptr);
    UnregisterClassW(u"WuzoInputDbl", nullptr);
  }
  HWND Make(const char16_t* cls, HWND parent, int x, int y, int w, int h) {
    return CreateWindowExW(0, cls, nullptr, WS_VISIBLE | (parent ? WS_CHILD : 0), x, y, w, h,
                           parent, nullptr, nullptr, nullptr);
  }
  void Run() { platform::RunUntilIdle(); }
  std::vector<UINT> Messages() const {
    std::vector<UINT> out;
    for (const Seen& s : seen_) out.push_back(s.message);
    return out;
  }
  void Tap(POINT pt) {
    platform::InjectPen(platform::PenAction::kDown, pt);
    platform::InjectPen(platform::PenAction::kUp, pt);
  }

  std::vector<Seen> seen_;
  HWND top_ = nullptr, left_ = nullptr, right_ = nullptr;
};

TEST_F(InputTest, PenGoesToTheWindowUnderThePointInClientCoordinates) {
  // The point 150,30 lies over right_, whose origin is 100,0, so the down arrives at 50,30 in
  // right_'s coordinates.
  platform::InjectPen(platform::PenAction::kDown, POINT{150, 30});
  platform::InjectPen(platform::PenAction::kMove, POINT{151, 31});
  platform::InjectPen(platform::PenAction::kMove, POINT{152, 32});  // coalesced
  platform::InjectPen(platform::PenAction::kUp, POINT{152, 32});
  Run();
  ASSERT_EQ(3u, seen_.size());
  EXPECT_EQ(std::vector<UINT>({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}), Messages());
  for (const Seen& s : seen_) EXPECT_EQ(right_, s.hwnd);
  EXPECT_EQ(static_cast<WPARAM>(MK_LBUTTON), seen_[0].wparam);
  EXPECT_EQ(MAKELPARAM(50, 30), seen_[0].lparam);
  EXPECT_EQ(MAKELPARAM(52, 32), seen_[1].lparam);
  // The release reports no buttons held.
  EXPECT_EQ(0u, seen_[2].wparam);
}

TEST_F(InputTest, CaptureTakesThePenAndDisabledWindowsSwallowIt) {
  SetCapture(left_);
  platform::InjectPen(platform::PenAction::kMove, POINT{150, 30});
  Run();
  ASSERT_EQ(1u, seen_.size());
  EXPECT_EQ(left_, seen_[0].hwnd);
  // left_ sits at the parent's origin, so its coordinates equal the screen point even though the
  // pen is over right_.
  EXPECT_EQ(MAKELPARAM(150, 30), seen_[0].lparam);
  ReleaseCapture();
  EnableWindow(top_, FALSE);
  seen_.clear();
  Tap(POINT{150, 30});
  Run();
  // The disabled top-level window swallows the tap, even over its enabled child.
  EXPECT_TRUE(seen_.empty());
  EnableWindow(top_, TRUE);
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskForThem) {
  struct Case {
    POINT pt;
    HWND hwnd;
    UINT second_down;
  } cases[] = {{{150, 30}, nullptr, WM_LBUTTONDBLCLK}, {{50, 30}, nullptr, WM_LBUTTONDOWN}};
  cases[0].hwnd = right_;
  cases[1].hwnd = left_;
  for (const Case& c : cases) {
    seen_.clear();
    Tap(c.pt);
    // The second tap is 2 and 3 pixels away, within the double-click distance.
    Tap(POINT{c.pt.x + 2, c.pt.y + 3});
    Tap(c.pt);  // a third tap starts over
    Run();
    // Three taps give six messages, a down and an up each, so the index 2 is the second down and
    // the index 4 the third.
    ASSERT_EQ(6u, seen_.size());
    EXPECT_EQ(static_cast<UINT>(WM_LBUTTONDOWN), seen_[0].message);
    EXPECT_EQ(c.second_down, seen_[2].message);
    EXPECT_EQ(static_cast<UINT>(WM_LBUTTONDOWN), seen_[4].message);
    EXPECT_EQ(c.hwnd, seen_[2].hwnd);
  }
}

TEST_F(InputTest, FocusMovesWithKillThenSet) {
  SetFocus(left_);
  seen_.clear();
  EXPECT_EQ(left_, SetFocus(right_));
  ASSERT_EQ(2u, seen_.size());
  EXPECT_EQ(left_, seen_[0].hwnd);
  EXPECT_EQ(static_cast<UINT>(WM_KILLFOCUS), seen_[0].message);
  EXPECT_EQ(reinterpret_cast<WPARAM>(right_), seen_[0].wparam);
  EXPECT_EQ(right_, seen_[1].hwnd);
  EXPECT_EQ(static_cast<UINT>(WM_SETFOCUS), seen_[1].message);
  EXPECT_EQ(reinterpret_cast<WPARAM>(left_), seen_[1].wparam);
  EXPECT_EQ(right_, GetFocus());
  EnableWindow(right_, FALSE);
  // Disabling the focus window is expected to leave the thread with no focus.
  EXPECT_EQ(nullptr, GetFocus());
  EnableWindow(right_, TRUE);
}

TEST_F(InputTest, CaptureChangesAreSentToTheLoser) {
  SetCapture(left_);
  SetCapture(right_);
  ReleaseCapture();
  ASSERT_EQ(2u, seen_.size());
  EXPECT_EQ(left_, seen_[0].hwnd);
  EXPECT_EQ(reinterpret_cast<LPARAM>(right_), seen_[0].lparam);
  EXPECT_EQ(right_, seen_[1].hwnd);
  EXPECT_EQ(0, seen_[1].lparam);
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(InputTest, ActivationDeactivatesTheOldWindowFirstAndFocusesTheNew) {
  HWND other = Make(u"WuzoInput", nullptr, 0, 0, 10, 10);
  // A newly created visible top-level window is expected to become the active window.
  ASSERT_EQ(other, GetActiveWindow());
  seen_.clear();
  SetActiveWindow(top_);
  std::vector<UINT> expected = {WM_NCACTIVATE, WM_ACTIVATE, WM_NCACTIVATE, WM_ACTIVATE,
                                WM_KILLFOCUS, WM_SETFOCUS};
  EXPECT_EQ(expected, Messages());
  EXPECT_EQ(other, seen_[1].hwnd);
  EXPECT_EQ(static_cast<WPARAM>(WA_INACTIVE), seen_[1].wparam);
  EXPECT_EQ(top_, seen_[3].hwnd);
  EXPECT_EQ(static_cast<WPARAM>(WA_ACTIVE), seen_[3].wparam);
  EXPECT_EQ(reinterpret_cast<LPARAM>(other), seen_[3].lparam);
  EXPECT_EQ(top_, GetFocus());
  EXPECT_EQ(top_, GetForegroundWindow());

  SetActiveWindow(other);
  seen_.clear();
  // The point 50,150 is on top_ below both children, which cover only y 0..100. seen_[3] is top_'s
  // WM_ACTIVATE.
  Tap(POINT{50, 150});  // a tap on the inactive window activates it
  EXPECT_EQ(top_, GetActiveWindow());
  ASSERT_GE(seen_.size(), 4u);
  EXPECT_EQ(static_cast<WPARAM>(WA_CLICKACTIVE), seen_[3].wparam);
  DestroyWindow(other);
}

TEST_F(InputTest, KeysGoToTheFocusWithTheirBitsAndTranslateToCharacters) {
  SetFocus(left_);
  seen_.clear();
  platform::InjectKey(VK_SHIFT, true);
  platform::InjectKey('A', true);
  platform::InjectKey('A', true);  // auto-repeat
  platform::InjectKey('A', false);
  platform::InjectKey(VK_SHIFT, false);
  platform::InjectKey(VK_LEFT, true);
  MSG msg;
  std::vector<SHORT> shift_states;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The key state is sampled after each message is taken. The first sample follows the Shift
    // down and shows it.
    shift_states.push_back(GetKeyState(VK_SHIFT));
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Each 'A' down is followed by the WM_CHAR that TranslateMessage makes from it. The arrow down
  // makes no character.
  std::vector<UINT> expected = {WM_KEYDOWN, WM_KEYDOWN, WM_CHAR,  WM_KEYDOWN,
                                WM_CHAR,    WM_KEYUP,   WM_KEYUP, WM_KEYDOWN};
  ASSERT_EQ(expected, Messages());
  for (const Seen& s : seen_) EXPECT_EQ(left_, s.hwnd);
  EXPECT_EQ(static_cast<WPARAM>('A'), seen_[2].wparam);
  DWORD first = static_cast<DWORD>(seen_[1].lparam);
  DWORD repeat = static_cast<DWORD>(seen_[3].lparam);
  DWORD up = static_cast<DWORD>(seen_[5].lparam);
  DWORD arrow = static_cast<DWORD>(seen_[7].lparam);
  // The low word is the repeat count, which is 1 for each injected key.
  EXPECT_EQ(1u, first & 0xFFFF);
  EXPECT_EQ(0u, first & (1u << 30));
  EXPECT_NE(0u, repeat & (1u << 30));
  EXPECT_NE(0u, up & (1u << 31));
  EXPECT_NE(0u, arrow & (1u << 24));
  EXPECT_TRUE(shift_states[0] & 0x80);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x80);
  platform::InjectKey(VK_LEFT, false);
  platform::InjectText(u"\u4e2d");
  seen_.clear();
  Run();
  ASSERT_EQ(2u, seen_.size());
  EXPECT_EQ(static_cast<UINT>(WM_KEYUP), seen_[0].message);
  EXPECT_EQ(static_cast<UINT>(WM_CHAR), seen_[1].message);
  EXPECT_EQ(static_cast<WPARAM>(0x4e2d), seen_[1].wparam);
}

// A key's toggle bit flips once per press: the auto-repeated downs of a
// held key leave it alone, and so does the release.
TEST_F(InputTest, APressFlipsTheToggleBitOnceHoweverLongTheKeyIsHeld) {
  SetFocus(left_);
  Run();
  // One, two or three downs before one release must each flip the toggle exactly once.
  for (int downs : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << downs << " downs");
    const SHORT before = GetKeyState(VK_INSERT) & 0x01;
    for (int i = 0; i < downs; ++i) platform::InjectKey(VK_INSERT, true);
    Run();
    EXPECT_EQ(before ^ 0x01, GetKeyState(VK_INSERT) & 0x01);
    platform::InjectKey(VK_INSERT, false);
    Run();
    EXPECT_EQ(before ^ 0x01, GetKeyState(VK_INSERT) & 0x01);
  }
}

TEST_F(InputTest, CtrlLetterMakesAControlCharacter) {
  SetFocus(left_);
  platform::InjectKey(VK_CONTROL, true);
  platform::InjectKey('C', true);
  platform::InjectKey('C', false);
  platform::InjectKey(VK_CONTROL, false);
  Run();
  std::vector<WPARAM> chars;
  for (const Seen& s : seen_) {
    if (s.message == WM_CHAR) chars.push_back(s.wparam);
  }
  // Only the down of 'C' makes a character: Ctrl+C gives the control code 3.
  EXPECT_EQ(std::vector<WPARAM>({3}), chars);
}

}  // namespace
