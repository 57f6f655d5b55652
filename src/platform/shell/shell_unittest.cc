/*
 * Tests the shell's screen state through its public calls. A full-screen window is checked against
 * the bars' visibility and the work area. Activation handling saves and restores the focus and the
 * soft keyboard, SystemParametersInfoW sets and reads the work area, and destroying windows moves
 * activation. A second fixture runs the shell's clock on a virtual clock with its own registry and
 * counts notifications of the time value.
 */
#include "platform/shell/shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/kernel/clock.h"
#include "platform/kernel/clock_test_util.h"
#include "platform/shell/registry_notify.h"
#include "platform/storage/registry.h"
#include "platform/user/input.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/module.h"
#include "platform/shell/sip.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "testing/registry_folder_test.h"

namespace {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shell state is shared by the process, so each test starts from a fresh shell and leaves one
    // behind.
    platform::shell::ResetForTesting();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"WuzoShellTest";
    RegisterClassW(&wc);
    window_ = CreateWindowW(u"WuzoShellTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(window_);
    // The shell is reset after the test window is gone, and pending messages are run off before
    // the class is unregistered.
    platform::shell::ResetForTesting();
    platform::RunUntilIdle();
    UnregisterClassW(u"WuzoShellTest", nullptr);
  }
  RECT MonitorWorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // The work area as the monitor reports it, to compare with SPI_GETWORKAREA.
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
  }
  HWND window_ = nullptr;
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST_F(ShellTest, FullScreenHidesTheBarsAndLeavingRestoresTaskBarAndStartIcon) {
  SIZE screen = platform::ScreenSize();
  const RECT whole{0, 0, screen.cx, screen.cy};
  // The expected work area while the task bar shows: the full width, from the bar's bottom edge
  // down.
  const RECT below_task_bar{0, platform::shell::TaskBarHeight(), screen.cx, screen.cy};

  // The shell starts with its task bar, which the work area leaves out.
  ASSERT_TRUE(SHFullScreen(window_, SHFS_SHOWSIPBUTTON));
  platform::shell::ShellState state = platform::shell::State();
  EXPECT_TRUE(state.task_bar_visible);
  EXPECT_TRUE(state.sip_button_visible);
  EXPECT_TRUE(state.start_icon_visible);
  EXPECT_TRUE(SameRect(below_task_bar, MonitorWorkArea()));

  ASSERT_TRUE(SHFullScreen(window_, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON));
  state = platform::shell::State();
  EXPECT_FALSE(state.task_bar_visible);
  EXPECT_FALSE(state.sip_button_visible);
  EXPECT_FALSE(state.start_icon_visible);
  EXPECT_TRUE(SameRect(whole, MonitorWorkArea()));
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  // SystemParametersInfoW must agree with the monitor's work area.
  EXPECT_TRUE(SameRect(whole, work));

  // Leaving full screen leaves the soft-keyboard button as it was.
  ASSERT_TRUE(SHFullScreen(window_, SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON));
  state = platform::shell::State();
  EXPECT_TRUE(state.task_bar_visible);
  EXPECT_FALSE(state.sip_button_visible);
  EXPECT_TRUE(state.start_icon_visible);
  EXPECT_TRUE(SameRect(below_task_bar, MonitorWorkArea()));

  // The task bar is a band over the top of the screen that takes pen input.
  HWND task_bar = WindowFromPoint(POINT{screen.cx / 2, 1});
  EXPECT_NE(task_bar, window_);
  EXPECT_TRUE(IsWindowVisible(task_bar));
  ASSERT_TRUE(SHFullScreen(window_, SHFS_HIDETASKBAR));
  EXPECT_FALSE(IsWindowVisible(task_bar));
  // window_ spans x 0 to 199, so the probe uses x 100 unless the screen is narrower than 200, then
  // x 10. Either way the point now hits window_ under the hidden bar.
  EXPECT_EQ(window_, WindowFromPoint(POINT{screen.cx / 2 > 100 ? 100 : 10, 1}));
}

TEST_F(ShellTest, FullScreenOnANonWindowChangesNothing) {
  SetLastError(0);
  // 0x7777 names no window, and the call must fail before touching the shell state.
  EXPECT_FALSE(SHFullScreen(reinterpret_cast<HWND>(0x7777), SHFS_HIDETASKBAR));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
  EXPECT_TRUE(platform::shell::State().task_bar_visible);
}

TEST_F(ShellTest, ActivationGivesBackTheFocusedChildAndTheSoftKeyboard) {
  HWND first = CreateWindowW(u"WuzoShellTest", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, window_,
                             nullptr, nullptr, nullptr);
  HWND second = CreateWindowW(u"WuzoShellTest", u"", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20,
                              window_, nullptr, nullptr, nullptr);
  SHACTIVATEINFO info{};
  info.cbSize = sizeof(info);
  SetFocus(second);
  // The keyboard is up and `second` has the focus when the window loses activation.
  ASSERT_TRUE(SipShowIM(SIPF_ON));

  // Deactivation records the focused child in hwndLastFocus and clears fActive.
  ASSERT_TRUE(SHHandleWMActivate(window_, MAKEWPARAM(WA_INACTIVE, 0), 0, &info, 0));
  EXPECT_EQ(second, info.hwndLastFocus);
  EXPECT_EQ(0u, info.fActive);
  // Another window takes the focus, and the keyboard goes down with it.
  SetFocus(first);
  SipShowIM(SIPF_OFF);

  // Reactivation puts the focus back on `second` and raises the keyboard again, though it was
  // taken down meanwhile.
  ASSERT_TRUE(SHHandleWMActivate(window_, MAKEWPARAM(WA_ACTIVE, 0), 0, &info, 0));
  EXPECT_EQ(second, GetFocus());
  EXPECT_TRUE(platform::shell::State().sip_up);
  EXPECT_EQ(1u, info.fActive);

  // A remembered child that is gone gets nothing; the keyboard stays down
  // when it was down at deactivation.
  SipShowIM(SIPF_OFF);
  // This time the keyboard is down at deactivation, and the remembered child is destroyed before
  // reactivation.
  ASSERT_TRUE(SHHandleWMActivate(window_, MAKEWPARAM(WA_INACTIVE, 0), 0, &info, 0));
  SetFocus(first);
  DestroyWindow(second);
  ASSERT_TRUE(SHHandleWMActivate(window_, MAKEWPARAM(WA_CLICKACTIVE, 0), 0, &info, 0));
  EXPECT_EQ(first, GetFocus());
  EXPECT_FALSE(platform::shell::State().sip_up);
}

TEST_F(ShellTest, ActivationRecordOfTheWrongSizeIsRefused) {
  SHACTIVATEINFO info{};
  info.cbSize = 12;
  // 12 is not sizeof(SHACTIVATEINFO), and a null record is refused as well.
  EXPECT_FALSE(SHHandleWMActivate(window_, WA_ACTIVE, 0, &info, 0));
  EXPECT_FALSE(SHHandleWMActivate(window_, WA_ACTIVE, 0, nullptr, 0));
}

TEST_F(ShellTest, WorkAreaCanBeSetAndReadBack) {
  RECT set{0, 10, 100, 90};
  // A work area set with SPI_SETWORKAREA is what both SPI_GETWORKAREA and the monitor report.
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETWORKAREA, 0, &set, SPIF_SENDCHANGE));
  RECT got{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &got, 0));
  EXPECT_TRUE(SameRect(set, got));
  EXPECT_TRUE(SameRect(set, MonitorWorkArea()));

  // A null rectangle sets the work area back to the whole screen.
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETWORKAREA, 0, nullptr, 0));
  SIZE screen = platform::ScreenSize();
  EXPECT_TRUE(SameRect(RECT{0, 0, screen.cx, screen.cy}, MonitorWorkArea()));

  // Reading into null fails, and so does an action the call does not know, which leaves
  // ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoW(0x1234, 0, &got, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST_F(ShellTest, DestroyingTheActiveWindowLeavesTheBarsInactive) {
  ASSERT_TRUE(SHFullScreen(window_, SHFS_SHOWTASKBAR));
  HWND other = CreateWindowW(u"WuzoShellTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  HWND child = CreateWindowW(u"WuzoShellTest", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, other,
                             nullptr, nullptr, nullptr);
  SetFocus(child);
  // Focusing the child made its top-level window `other` the active one.
  ASSERT_EQ(other, GetActiveWindow());

  // The next window of the thread that can be activated takes over; the task
  // bar never does.
  ASSERT_TRUE(DestroyWindow(other));
  EXPECT_EQ(window_, GetActiveWindow());
  EXPECT_EQ(window_, GetFocus());

  // With no such window left nothing is active and nothing has the focus.
  ASSERT_TRUE(DestroyWindow(window_));
  EXPECT_EQ(nullptr, GetActiveWindow());
  EXPECT_EQ(nullptr, GetFocus());
  // Losing every window changes neither activation of the task bar nor its visibility.
  EXPECT_TRUE(platform::shell::State().task_bar_visible);
}

namespace {

// A private message in the WM_APP range, sent to the watcher when the kept time value changes.
constexpr UINT kTimeChanged = 0x8066;

int g_time_changes = 0;

// Counts only kTimeChanged; everything else goes to the default procedure.
LRESULT CALLBACK CountTimeChanges(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kTimeChanged) ++g_time_changes;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The shell's clock under the virtual clock, with a registry of its own.
class ShellClockTest : public wuzo_testing::RegistryFolderTest {
 protected:
  void SetUp() override {
    wuzo_testing::RegistryFolderTest::SetUp();
    platform::shell::ResetForTesting();
    // 09:59:30 on the phone's clock, whatever the machine's time zone.
    FILETIME local = platform::MakeFileTime(2024, 5, 6, 9, 59, 30);
    FILETIME utc{};
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    platform::UseVirtualClock(1000, utc);
    g_time_changes = 0;
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountTimeChanges;
    wc.lpszClassName = u"WuzoShellClockTest";
    RegisterClassW(&wc);
    watcher_ = CreateWindowW(u"WuzoShellClockTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, watcher_);
    // watcher_ is to receive kTimeChanged whenever the shell's time value changes.
    ASSERT_EQ(S_OK, RegistryNotifyWindow(HKEY_LOCAL_MACHINE, platform::shell::kDateTimeKey,
                                         platform::shell::kTimeValue, watcher_, kTimeChanged, 4,
                                         nullptr, &watch_));
  }
  void TearDown() override {
    // The notification is closed before its window goes, and the real clock is restored only after
    // pending messages have run.
    RegistryCloseNotification(watch_);
    DestroyWindow(watcher_);
    platform::shell::ResetForTesting();
    platform::RunUntilIdle();
    platform::UseRealClock();
    wuzo_testing::RegistryFolderTest::TearDown();
  }

  // "HH:MM:SS" of the time the shell keeps, "none" without one.
  static std::string KeptTime() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, platform::shell::kDateTimeKey, 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
      return "none";
    FILETIME kept{};
    DWORD type = 0, size = sizeof(kept);
    LONG read = RegQueryValueExW(key, platform::shell::kTimeValue, nullptr, &type,
                                 reinterpret_cast<BYTE*>(&kept), &size);
    RegCloseKey(key);
    SYSTEMTIME st{};
    if (read != ERROR_SUCCESS || type != REG_BINARY || size != sizeof(kept) ||
        !FileTimeToSystemTime(&kept, &st))
      return "none";
    // "HH:MM:SS" needs 9 bytes with its NUL, so 16 leaves room.
    char text[16];
    std::snprintf(text, sizeof(text), "%02u:%02u:%02u", st.wHour, st.wMinute, st.wSecond);
    return text;
  }

  // How many changes of the value the watcher was told of since last asked.
  static int TakeChanges() {
    // Notifications arrive as messages, so they are run off before they are counted.
    platform::RunUntilIdle();
    const int changes = g_time_changes;
    g_time_changes = 0;
    return changes;
  }

  HWND watcher_ = nullptr;
  HREGNOTIFY watch_ = nullptr;
};

TEST_F(ShellClockTest, TheStartedShellWritesTheMinuteAtEachNewMinute) {
  // A shell started by one of its calls keeps no clock.
  HWND probe = CreateWindowW(u"WuzoShellClockTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr);
  // A shell started by SHFullScreen keeps no clock, so no time value exists.
  ASSERT_TRUE(SHFullScreen(probe, SHFS_SHOWTASKBAR));
  DestroyWindow(probe);
  EXPECT_EQ("none", KeptTime());

  // Start writes the current minute at once: 09:59:30 gives "09:59:00", with one notification.
  platform::shell::Start();
  EXPECT_EQ("09:59:00", KeptTime());
  EXPECT_EQ(1, TakeChanges());
  const struct {
    ULONGLONG advance_ms;
    const char* kept;
  } kSteps[] = {
      {29999, "09:59:00"},    // the minute has not turned yet
      {1, "10:00:00"},        // it turns
      {60000, "10:01:00"},    // and every minute after
      {30500, "10:01:00"},
      {29500, "10:02:00"},
      {3600000, "11:02:00"},  // an hour later: the time of now, once
      {60000, "11:03:00"},    // and on the minute from there
  };
  // Traced from 09:59:30: +29999 ms reaches 09:59:59.999, +1 reaches 10:00:00, and so on to
  // 10:02:00. +3600000 then lands on 11:02:00 exactly, which is written once, not once for each
  // missed minute.
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.kept);
    const std::string before = KeptTime();
    platform::AdvanceVirtualClock(step.advance_ms);
    platform::RunUntilIdle();
    EXPECT_EQ(step.kept, KeptTime());
    // Exactly one notification for each changed value, and none when the value stays the same.
    EXPECT_EQ(before == step.kept ? 0 : 1, TakeChanges());
  }
  // A second start keeps the one clock.
  platform::shell::Start();
  platform::AdvanceVirtualClock(60000);
  platform::RunUntilIdle();
  EXPECT_EQ(1, TakeChanges());
}

}  // namespace
