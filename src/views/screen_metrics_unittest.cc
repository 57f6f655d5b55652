/*
 * Runs the screen metrics checks in a child process, one per screen size. Each child starts with
 * unset metrics, checks them, measures the screen, and returns a distinct code for the first check
 * that fails.
 */
#include "views/screen_metrics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/child_process.h"

namespace views {
namespace {

// argv: expected high-resolution flag (0/1), expected screen width.
WUZO_CHILD_MAIN(screen_metrics_child) {
  if (argc != 3) return 10;
  // In a fresh process nothing has been measured yet, so the scale factor is 1.
  if (ScaleForScreen(35) != 35) return 11;  // before the measurement
  if (GetScreenWidth() != 0 || GetCurrentTopWindow() != nullptr) return 12;
  InitScreenMetrics();
  bool high = std::atoi(argv[1]) != 0;
  if (IsHighResolution() != high) return 13;
  if (GetScreenWidth() != std::atoi(argv[2])) return 14;
  int factor = high ? 2 : 1;
  // Zero and negative sizes must scale by the same factor as positive ones.
  for (int size : {0, 1, 35, -3, 1000}) {
    if (ScaleForScreen(size) != size * factor) return 15;
  }
  return 0;
}

TEST(ScreenMetricsTest, HighResolutionAndScalingFollowTheScreenSize) {
  struct Case {
    const char* screen;
    bool high;
    int width;
  } cases[] = {
      {"240x320", false, 240}, {"320x480", false, 320}, {"480x800", true, 480},
      {"800x480", true, 800},  {"480x640", true, 480},  {"640x480", true, 640},
      {"480x600", false, 480}, {"480x480", false, 480}, {"640x640", true, 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    // WUZO_SCREEN sets the child's screen size. The width argument is the first side given.
    EXPECT_EQ(0, wuzo_testing::RunChild("screen_metrics_child",
                                        {c.high ? "1" : "0", std::to_string(c.width)},
                                        {{"WUZO_SCREEN", c.screen}}));
  }
}

}  // namespace
}  // namespace views
