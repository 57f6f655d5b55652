// The phone screen's size, measured once at start-up, the high-resolution
// flag derived from it, the scaling of layout pixel sizes for such screens,
// and the current top-level window of the UI process.
//
// Written on the UI thread (the metrics at start-up, the top window between
// stages); the metrics may be read from any thread once InitScreenMetrics has
// returned. No lock.
#ifndef WUZO_VIEWS_SCREEN_METRICS_H_
#define WUZO_VIEWS_SCREEN_METRICS_H_

namespace views {

class Window;

// Measures the monitor that contains (1, 1) (else the primary one) and sets
// the high-resolution flag: short side >= 480 and long side >= 640. A monitor
// that cannot be read counts as a 0 x 0, normal-resolution screen.
void InitScreenMetrics();

bool IsHighResolution();

// `size` in device pixels: doubled on a high-resolution screen, else
// unchanged. Before InitScreenMetrics the argument is returned unchanged.
int ScaleForScreen(int size);

// The width InitScreenMetrics recorded; 0 before it ran.
int GetScreenWidth();

// The stage window the application runs now; null before the first one.
// Never cleared by the toolkit.
Window* GetCurrentTopWindow();
void SetCurrentTopWindow(Window* window);

}  // namespace views

#endif  // WUZO_VIEWS_SCREEN_METRICS_H_
