#include "platform/shell/sip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gdi/gdi_surface.h"
#include "platform/user/input.h"
#include "platform/kernel/last_error.h"
#include "platform/shell/menubar.h"
#include "platform/display/screen.h"
#include "platform/display/screen_windows.h"
#include "platform/shell/shell.h"
#include "platform/user/window.h"
#include "testing/child_process.h"

namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Checks the keyboard's rectangle on this process's screen against argv:
// left top right bottom. Exit codes tell which check failed.
WUZO_CHILD_MAIN(sip_rect) {
  if (argc != 5) return 10;
  const RECT expected{std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
                      std::atoi(argv[4])};
  SIPINFO info{};
  info.cbSize = sizeof(info);
  // Reported before the keyboard was ever shown.
  if (!SipGetInfo(&info)) return 11;
  if (!SameRect(expected, info.rcSipRect)) return 12;
  if (info.fdwFlags & SIPF_ON) return 13;
  if (!SipShowIM(SIPF_ON)) return 14;
  info = SIPINFO{};
  info.cbSize = sizeof(info);
  if (!SipGetInfo(&info) || !(info.fdwFlags & SIPF_ON)) return 15;
  if (!SameRect(expected, info.rcSipRect)) return 16;
  if (info.rcVisibleDesktop.bottom != expected.top) return 17;
  // The panel is on the screen, over any application window.
  HWND hit = WindowFromPoint(POINT{expected.left + 1, expected.bottom - 1});
  if (!hit || !IsWindowVisible(hit)) return 18;
  RECT placed{};
  GetWindowRect(hit, &placed);
  if (!SameRect(expected, placed)) return 19;
  return 0;
}

class SipTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::shell::ResetForTesting(); }
  void TearDown() override {
    platform::shell::ResetForTesting();
    platform::RunUntilIdle();
  }
};

}  // namespace

TEST_F(SipTest, KeyboardSitsAboveTheMenuBarBandOnEveryScreenSize) {
  struct Case {
    const char* screen;
    RECT sip;
  } cases[] = {
      {"240x320", {0, 214, 240, 294}},  // 26-pixel menu bar, 80-pixel keyboard
      {"320x240", {0, 134, 320, 214}},
      {"480x640", {0, 428, 480, 588}},  // high resolution: 52 and 160
      {"480x800", {0, 588, 480, 748}},
      {"800x480", {0, 268, 800, 428}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {std::to_string(c.sip.left), std::to_string(c.sip.top),
                                     std::to_string(c.sip.right), std::to_string(c.sip.bottom)};
    EXPECT_EQ(0, wuzo_testing::RunChild("sip_rect", args, {{"WUZO_SCREEN", c.screen}}))
        << c.screen;
  }
}

TEST_F(SipTest, ShowAndHideAreReportedAndOtherFlagsRefused) {
  SIPINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(SipShowIM(SIPF_ON));
  ASSERT_TRUE(SipGetInfo(&info));
  EXPECT_EQ(static_cast<DWORD>(SIPF_ON), info.fdwFlags & SIPF_ON);
  RECT up = info.rcSipRect;
  ASSERT_TRUE(SipShowIM(SIPF_OFF));
  ASSERT_TRUE(SipGetInfo(&info));
  EXPECT_EQ(0u, info.fdwFlags & SIPF_ON);
  EXPECT_TRUE(SameRect(up, info.rcSipRect));
  EXPECT_EQ(nullptr, WindowFromPoint(POINT{up.left + 1, up.top + 1}));

  EXPECT_FALSE(SipShowIM(2));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  EXPECT_FALSE(platform::shell::State().sip_up);
}

TEST_F(SipTest, BadRecordOrForcedFailureLeavesTheRecordUntouched) {
  SIPINFO info{};
  info.cbSize = 48 + 1;
  EXPECT_FALSE(SipGetInfo(&info));
  EXPECT_FALSE(SipGetInfo(nullptr));

  info = SIPINFO{};
  info.cbSize = sizeof(info);
  platform::shell::SetSipInfoFailsForTesting(true);
  EXPECT_FALSE(SipGetInfo(&info));
  EXPECT_EQ(0, info.rcSipRect.top);
  platform::shell::SetSipInfoFailsForTesting(false);
  EXPECT_TRUE(SipGetInfo(&info));
}

TEST_F(SipTest, KeyboardPanelIsDrawnOnTheScreen) {
  platform::InitScreen();
  platform::InstallWindowSurfaces();
  ASSERT_TRUE(SipShowIM(SIPF_ON));
  platform::RunUntilIdle();
  SIPINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(SipGetInfo(&info));
  const RECT sip = info.rcSipRect;

  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir ? dir : "/tmp") + "/wuzo_sip_" + std::to_string(getpid()) +
                     ".png";
  platform::InvalidateScreen();
  ASSERT_TRUE(platform::SaveScreenPng(path));

  std::lock_guard<std::mutex> hold(platform::ScreenLock());
  platform::Surface screen = platform::ScreenSurface();
  auto at = [&](int x, int y) { return reinterpret_cast<uint16_t*>(screen.Row(y))[x]; };
  // Above the keyboard the screen is untouched; the task bar is a dark band.
  EXPECT_EQ(0, at(sip.right / 2, sip.top - 1));
  EXPECT_NE(0, at(sip.right / 2, 1));
  // The panel: its grey frame, and light keys with dark letters.
  int light = 0, dark = 0, grey = 0;
  for (int y = sip.top; y < sip.bottom; ++y) {
    for (int x = sip.left; x < sip.right; ++x) {
      unsigned r, g, b;
      platform::UnpackRgb565(at(x, y), &r, &g, &b);
      if (r > 0xe0 && g > 0xe0 && b > 0xe0) ++light;
      else if (r < 0x60 && g < 0x60 && b < 0x60) ++dark;
      else ++grey;
    }
  }
  const int area = (sip.right - sip.left) * (sip.bottom - sip.top);
  EXPECT_GT(light, area / 3);
  EXPECT_GT(grey, area / 20);
  EXPECT_GT(dark, 30);
  // Below the keyboard, where the menu bar goes, nothing is drawn.
  EXPECT_EQ(0, at(sip.right / 2, sip.bottom));
  if (!std::getenv("WUZO_KEEP_SCREEN_PNG")) std::remove(path.c_str());
}
