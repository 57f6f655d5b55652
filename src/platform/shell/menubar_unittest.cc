/*
 * Tests SHCreateMenuBar against a 240x300 visible popup that has one child standing in for the
 * text field. Each test resets the shell state before and after it runs. State().menu_bars gives
 * the number of bars the shell counts as live. That lets the tests check that destroying the bar,
 * or destroying its top-level window, takes it off the list.
 */
#include "platform/shell/menubar.h"

#include <gtest/gtest.h>

#include "platform/user/input.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/module.h"
#include "platform/shell/shell.h"
#include "platform/user/window.h"

namespace {

class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::shell::ResetForTesting();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"WuzoMenuBarTest";
    RegisterClassW(&wc);
    window_ = CreateWindowW(u"WuzoMenuBarTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 300,
                            nullptr, nullptr, nullptr, nullptr);
    // A child at (10,10); passing it as hwndParent checks that the bar is placed on its top-level
    // window instead.
    edit_ = CreateWindowW(u"WuzoMenuBarTest", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, window_,
                          nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(window_);
    platform::shell::ResetForTesting();
    platform::RunUntilIdle();
    UnregisterClassW(u"WuzoMenuBarTest", nullptr);
  }
  SHMENUBARINFO EmptyBarFor(HWND parent) {
    SHMENUBARINFO info{};
    info.cbSize = sizeof(info);
    info.hwndParent = parent;
    info.dwFlags = SHCMBF_EMPTYBAR;
    // SHCreateMenuBar never reads nToolBarId; the empty bar is made from the flag alone.
    info.nToolBarId = 0xE802;
    // Passed on as the instance of the bar's window.
    info.hInstRes = GetModuleHandleW(nullptr);
    return info;
  }
  HWND window_ = nullptr;
  HWND edit_ = nullptr;
};

}  // namespace

TEST_F(MenuBarTest, EmptyBarIsAHiddenBottomBandThatShowsWithoutTakingTheFocus) {
  SetActiveWindow(window_);
  SetFocus(edit_);
  SHMENUBARINFO info = EmptyBarFor(edit_);
  ASSERT_TRUE(SHCreateMenuBar(&info));
  HWND bar = info.hwndMB;
  ASSERT_TRUE(IsWindow(bar));
  EXPECT_FALSE(IsWindowVisible(bar));
  EXPECT_EQ(1, platform::shell::State().menu_bars);

  ShowWindow(bar, SW_SHOWNORMAL);
  EXPECT_TRUE(IsWindowVisible(bar));
  // Showing the bar leaves the focus and the activation where they were, because the bar is a
  // child of window_.
  EXPECT_EQ(edit_, GetFocus());
  EXPECT_EQ(window_, GetActiveWindow());
  RECT r{};
  GetWindowRect(bar, &r);
  const int height = platform::shell::MenuBarHeight();
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(240, r.right);
  // With the popup at the screen origin, screen and client coordinates agree, so the band runs
  // from 300 - height to 300.
  EXPECT_EQ(300 - height, r.top);
  EXPECT_EQ(300, r.bottom);
  // The bottom row of the window hits the bar, not window_.
  EXPECT_EQ(bar, WindowFromPoint(POINT{120, 299}));

  ASSERT_TRUE(DestroyWindow(bar));
  EXPECT_EQ(0, platform::shell::State().menu_bars);
}

TEST_F(MenuBarTest, BarGoesWithItsWindow) {
  SHMENUBARINFO info = EmptyBarFor(window_);
  ASSERT_TRUE(SHCreateMenuBar(&info));
  // Destroying the top-level window also destroys its child bar, whose WM_DESTROY takes it off the
  // list.
  DestroyWindow(window_);
  EXPECT_FALSE(IsWindow(info.hwndMB));
  EXPECT_EQ(0, platform::shell::State().menu_bars);
}

TEST_F(MenuBarTest, RefusedRequestsMakeNoWindow) {
  struct Case {
    const char* what;
    DWORD size;
    DWORD flags;
    HWND parent;
    bool forced_failure;
  } cases[] = {
      {"wrong size", 36, SHCMBF_EMPTYBAR, nullptr, false},
      {"a bar with buttons", sizeof(SHMENUBARINFO), 0, nullptr, false},
      {"no parent", sizeof(SHMENUBARINFO), SHCMBF_EMPTYBAR, reinterpret_cast<HWND>(0x7777), false},
      {"forced failure", sizeof(SHMENUBARINFO), SHCMBF_EMPTYBAR, nullptr, true},
  };
  for (const Case& c : cases) {
    // Cases with a null parent use the real window, so only the field under test is wrong. The "no
    // parent" case uses a handle that is not a window.
    SHMENUBARINFO info = EmptyBarFor(c.parent ? c.parent : window_);
    info.cbSize = c.size;
    info.dwFlags = c.flags;
    platform::shell::SetMenuBarFailsForTesting(c.forced_failure);
    EXPECT_FALSE(SHCreateMenuBar(&info)) << c.what;
    // EmptyBarFor leaves hwndMB null, and a refusal must not set it.
    EXPECT_EQ(nullptr, info.hwndMB) << c.what;
    EXPECT_EQ(0, platform::shell::State().menu_bars) << c.what;
  }
  // Clears the flag so that later tests create bars normally.
  platform::shell::SetMenuBarFailsForTesting(false);
  EXPECT_FALSE(SHCreateMenuBar(nullptr));
}
