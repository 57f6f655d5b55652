/*
 * Keeps one record of the screen size, the high-resolution flag and the current top window.
 * InitScreenMetrics fills in the size and flag, and the getters and ScaleForScreen read them.
 */
#include "views/screen_metrics.h"

#include <algorithm>

#include "platform/user/window.h"

namespace views {

namespace {

struct ScreenMetrics {
  Window* top_window;
  bool high_resolution;
  int width;
  int height;
};

// A namespace-scope record starts zeroed, so before InitScreenMetrics the width is 0, the window
// is null and the flag is false.
ScreenMetrics g_metrics;

}  // namespace

void InitScreenMetrics() {
  HMONITOR monitor = MonitorFromPoint(POINT{1, 1}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // A failed lookup zeroes the record again, leaving a 0 x 0 screen.
  if (!monitor || !GetMonitorInfoW(monitor, &info)) info = MONITORINFO{};
  g_metrics.width = info.rcMonitor.right - info.rcMonitor.left;
  g_metrics.height = info.rcMonitor.bottom - info.rcMonitor.top;
  int short_side = std::min(g_metrics.width, g_metrics.height);
  int long_side = std::max(g_metrics.width, g_metrics.height);
  // Taking the short and long sides makes the flag independent of orientation: 480x800 and 800x480
  // both count as high resolution.
  g_metrics.high_resolution = short_side >= 480 && long_side >= 640;
}

bool IsHighResolution() { return g_metrics.high_resolution; }

int ScaleForScreen(int size) {
  double factor = g_metrics.high_resolution ? 2.0 : 1.0;
  // Doubling an int through a double is exact, so -3 gives -6 and 1000 gives 2000.
  return static_cast<int>(size * factor);
}

int GetScreenWidth() { return g_metrics.width; }

Window* GetCurrentTopWindow() { return g_metrics.top_window; }

void SetCurrentTopWindow(Window* window) { g_metrics.top_window = window; }

}  // namespace views
