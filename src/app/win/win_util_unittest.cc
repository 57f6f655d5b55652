/*
 * Tests rectangle fitting both directly and through a real parent window, keypad-key
 * classification with and without the extended flag, and ASCII-only lower-casing.
 */
#include "app/win/win_util.h"

#include "gtest/gtest.h"

namespace {

TEST(AppWinUtilTest, AdjustChildRectToFitKeepsTheChildInside) {
  // Each case gives the available area, the child rect, the padding and the expected result. The
  // second case shrinks a 200-wide child to 100-2*5=90. The third moves x -5 and y 150, which is
  // past bottom 100, to the padding of 3. The fourth is already inside with zero padding and stays
  // unchanged.
  struct Case {
    gfx::Rect available, child;
    int margin;
    gfx::Rect expected;
  } cases[] = {
      {{0, 0, 100, 100}, {90, 90, 30, 30}, 2, {68, 68, 30, 30}},
      {{0, 0, 100, 100}, {10, 10, 200, 20}, 5, {10, 10, 90, 20}},
      {{0, 0, 100, 100}, {-5, 150, 10, 10}, 3, {3, 3, 10, 10}},
      {{10, 10, 50, 50}, {20, 20, 10, 10}, 0, {20, 20, 10, 10}},
  };
  for (const Case& c : cases) {
    gfx::Rect child = c.child;
    app::AdjustChildRectToFit(c.available, &child, c.margin);
    EXPECT_EQ(c.expected.x(), child.x());
    EXPECT_EQ(c.expected.y(), child.y());
    EXPECT_EQ(c.expected.width(), child.width());
    EXPECT_EQ(c.expected.height(), child.height());
  }
}

TEST(AppWinUtilTest, SetChildBoundsFitsIntoTheParent) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"WuzoFitTest";
  RegisterClassW(&wc);
  HWND parent = CreateWindowW(u"WuzoFitTest", nullptr, 0, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
  HWND child = CreateWindowW(u"WuzoFitTest", nullptr, WS_CHILD, 0, 0, 1, 1, parent, nullptr,
                             nullptr, nullptr);
  // The 30x30 child at (90,90) overflows the 100x100 parent, and with padding 2 it is expected
  // back at left 68 and bottom 98.
  EXPECT_TRUE(app::SetChildBounds(child, parent, nullptr, gfx::Rect(90, 90, 30, 30), 2,
                                  SWP_NOZORDER));
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(68, r.left);
  EXPECT_EQ(98, r.bottom);
  DestroyWindow(parent);
  UnregisterClassW(u"WuzoFitTest", nullptr);
}

// Arrow and Insert keys count only when not extended, keypad digit codes count either way, and
// neither the main-row '5' nor VK_DELETE counts.
TEST(AppWinUtilTest, NumPadDigits) {
  struct Case {
    int key;
    bool extended;
    bool expected;
  } cases[] = {
      {VK_LEFT, true, false},     {VK_LEFT, false, true},    {VK_NUMPAD5, true, true},
      {VK_NUMPAD5, false, true},  {VK_CLEAR, false, true},   {VK_INSERT, false, true},
      {VK_INSERT, true, false},   {'5', false, false},       {VK_DELETE, false, false},
  };
  for (const Case& c : cases) {
    // Streaming the key and the flag identifies which case failed.
    EXPECT_EQ(c.expected, app::IsNumPadDigit(c.key, c.extended)) << c.key << " " << c.extended;
  }
}

TEST(AppWinUtilTest, LowerCasesOnlyASCII) {
  // U+00C4 is not ASCII and keeps its case, while A, C and Z are lowered.
  EXPECT_EQ(u"abc\u00c4z1", app::ToLowerASCIICopy(u"AbC\u00c4Z1"));
}

}  // namespace
