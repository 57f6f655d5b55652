#include "platform/shell/gesture.h"

#include <gtest/gtest.h>

#include "platform/kernel/clock.h"
#include "platform/user/input.h"
#include "platform/kernel/kernel_object.h"
#include "platform/shell/shell.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"
#include "platform/user/window.h"

namespace {

int g_ups = 0;
int g_moves = 0;
int g_captures_lost = 0;

// Holds the capture while pressed, as a window of the toolkit does.
LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      SetCapture(hwnd);
      break;
    case WM_LBUTTONUP:
      ++g_ups;
      if (GetCapture() == hwnd) ReleaseCapture();
      break;
    case WM_MOUSEMOVE:
      ++g_moves;
      break;
    case WM_CAPTURECHANGED:
      if (lparam) ++g_captures_lost;
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

DWORD WINAPI LiftPenLater(LPVOID param) {
  Sleep(static_cast<DWORD>(reinterpret_cast<uintptr_t>(param)));
  platform::InjectPen(platform::PenAction::kUp, POINT{20 + 30, 100 + 40});
  return 0;
}

class GestureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::shell::ResetForTesting();
    platform::UseVirtualClock(5000, FILETIME{});
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = u"WuzoGestureTest";
    RegisterClassW(&wc);
    // Placed away from the origin, so client and screen points differ.
    window_ = CreateWindowW(u"WuzoGestureTest", u"", WS_POPUP | WS_VISIBLE, 20, 100, 200, 200,
                            nullptr, nullptr, nullptr, nullptr);
    g_ups = g_moves = g_captures_lost = 0;
  }
  void TearDown() override {
    platform::InjectPen(platform::PenAction::kUp, POINT{0, 0});
    platform::RunUntilIdle();
    DestroyWindow(window_);
    platform::shell::ResetForTesting();
    platform::UseRealClock();
    UnregisterClassW(u"WuzoGestureTest", nullptr);
  }
  // Puts the pen down at a client point and lets the window take the press.
  void PenDown(int x, int y) {
    platform::InjectPen(platform::PenAction::kDown, POINT{20 + x, 100 + y});
    platform::RunUntilIdle();
  }
  DWORD Recognize(int x, int y) {
    SHRGINFO info{};
    info.cbSize = sizeof(info);
    info.hwndClient = window_;
    info.ptDown = POINT{x, y};
    info.dwFlags = SHRG_RETURNCMD | SHRG_NOANIMATION;
    return SHRecognizeGesture(&info);
  }
  HWND window_ = nullptr;
};

}  // namespace

TEST_F(GestureTest, PenHeldLongEnoughIsAHoldAndItsPenUpIsSwallowed) {
  PenDown(30, 40);
  // A tremble within the slop does not spoil the hold.
  platform::InjectPen(platform::PenAction::kMove, POINT{20 + 33, 100 + 36});
  const DWORD start = GetTickCount();
  EXPECT_EQ(static_cast<DWORD>(GN_CONTEXTMENU), Recognize(30, 40));
  EXPECT_EQ(platform::shell::kHoldMs, GetTickCount() - start);
  // The window's press is cancelled: its capture went to the shell.
  EXPECT_EQ(1, g_captures_lost);

  // The rest of the press goes to the shell, not to the window.
  platform::InjectPen(platform::PenAction::kMove, POINT{20 + 90, 100 + 90});
  platform::InjectPen(platform::PenAction::kUp, POINT{20 + 90, 100 + 90});
  platform::RunUntilIdle();
  EXPECT_EQ(0, g_ups);
  EXPECT_EQ(0, g_moves);
  EXPECT_EQ(nullptr, GetCapture());

  // The next tap reaches the window again.
  PenDown(30, 40);
  platform::InjectPen(platform::PenAction::kUp, POINT{20 + 30, 100 + 40});
  platform::RunUntilIdle();
  EXPECT_EQ(1, g_ups);
}

TEST_F(GestureTest, PenLiftedOrMovedAwayEarlierIsNoHold) {
  struct Case {
    const char* what;
    POINT move;  // client point of a queued move; x < 0: none
    bool lift_now;
    DWORD lift_after_ms;  // 0: none
    DWORD expected_ms;
  } cases[] = {
      {"a quick tap", {-1, 0}, true, 0, 0},
      {"a move beyond the slop", {30 + platform::shell::kHoldSlop + 1, 40}, false, 0, 0},
      {"a lift while waiting", {-1, 0}, false, 300, 300},
      {"a lift just before the time", {-1, 0}, false, platform::shell::kHoldMs - 1,
       platform::shell::kHoldMs - 1},
  };
  for (const Case& c : cases) {
    g_ups = g_moves = g_captures_lost = 0;
    PenDown(30, 40);
    if (c.move.x >= 0) {
      platform::InjectPen(platform::PenAction::kMove, POINT{20 + c.move.x, 100 + c.move.y});
    }
    if (c.lift_now) platform::InjectPen(platform::PenAction::kUp, POINT{20 + 30, 100 + 40});
    HANDLE lifter = nullptr;
    if (c.lift_after_ms) {
      lifter = CreateThread(nullptr, 0, LiftPenLater,
                            reinterpret_cast<LPVOID>(static_cast<uintptr_t>(c.lift_after_ms)), 0,
                            nullptr);
    }
    const DWORD start = GetTickCount();
    EXPECT_EQ(0u, Recognize(30, 40)) << c.what;
    EXPECT_EQ(c.expected_ms, GetTickCount() - start) << c.what;
    EXPECT_EQ(0, g_captures_lost) << c.what;
    if (lifter) {
      WaitForSingleObject(lifter, INFINITE);
      CloseHandle(lifter);
    }
    // What ended the wait is still there for the window.
    if (c.move.x < 0) {
      platform::RunUntilIdle();
      EXPECT_EQ(1, g_ups) << c.what;
    } else {
      platform::InjectPen(platform::PenAction::kUp, POINT{20 + 30, 100 + 40});
      platform::RunUntilIdle();
      EXPECT_EQ(1, g_moves) << c.what;
    }
  }
}

TEST_F(GestureTest, BadRecordsAreNoHold) {
  PenDown(30, 40);
  SHRGINFO info{};
  info.cbSize = 20;
  info.hwndClient = window_;
  EXPECT_EQ(0u, SHRecognizeGesture(&info));
  info.cbSize = sizeof(info);
  info.hwndClient = reinterpret_cast<HWND>(0x7777);
  EXPECT_EQ(0u, SHRecognizeGesture(&info));
  EXPECT_EQ(0u, SHRecognizeGesture(nullptr));
}
